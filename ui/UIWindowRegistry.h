// UIWindowRegistry: how each window class is made — its template, its layer and background, and
// the nodes its code looks up — kept once per process, so that windows can be shown by a class
// known only at run time and their templates can be checked against their code.
//
// A window class declares its data on itself; only UIResPath is needed:
//
//     class Panel_Set : public BaseWindow {
//     public:
//         static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Common/Panel_Set"};
//         // Optional: the settings the manager starts the window with (OnInitProperty may still
//         // change them). Without it the window starts with UIWindowProperty's defaults.
//         static constexpr UIWindowProperty UIProperty{UIWindowType::Popup, UIWindowBgMaskMode::Black};
//         // Optional: every child path the class looks up, so that a content check can tell when
//         // the template and the code drift apart (UIWindowContentCheck.h).
//         static constexpr std::string_view UINodePaths[] = {"Toogle_com", "Btn_Close"};
//         ...
//     };
//
// UIManager::ShowWindow<T>() registers T on first use; a module that wants its classes known
// before they are shown (to show them by name, or to check their templates) calls
// UIWindowRegistry::Register<T>() for each of them from one function of its own. Registering a
// class again returns the existing entry. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/TypeName.h"
#include "ui/BaseWindow.h"
#include "ui/UIResourceDefine.h"
#include "ui/UIWindowProperty.h"

struct UIWindowClass {
    std::string name; // the class name ("Panel_Set")
    size_t id = 0;    // the window id: the class's hash code
    std::string resPath;
    UIWindowProperty property; // the declared settings, or the defaults
    std::vector<std::string> nodePaths;
    // Takes the node's window component of this class, adding one when missing.
    std::function<BaseWindow*(engine::Node&)> getOrAdd;
};

class UIWindowRegistry {
public:
    template <class T>
    static const UIWindowClass& Register() {
        static_assert(std::is_base_of_v<BaseWindow, T>, "a window class derives from BaseWindow");
        if (const UIWindowClass* known = Find(typeid(T).hash_code())) return *known;
        UIWindowClass c;
        c.name = engine::TypeName<T>();
        c.id = typeid(T).hash_code();
        if constexpr (requires { T::UIResPath.path; }) c.resPath = std::string(T::UIResPath.path);
        if constexpr (requires { T::UIProperty.windowType; }) c.property = T::UIProperty;
        if constexpr (requires { T::UINodePaths; })
            for (std::string_view p : T::UINodePaths)
                c.nodePaths.emplace_back(p);
        c.getOrAdd = [](engine::Node& node) -> BaseWindow* {
            if (T* t = node.GetComponent<T>()) return t;
            return node.AddComponent<T>();
        };
        return Add(std::move(c));
    }

    static const UIWindowClass* Find(size_t id);
    static const UIWindowClass* Find(std::string_view name);
    // Every registered class, in registration order.
    static std::vector<const UIWindowClass*> All();

private:
    static const UIWindowClass& Add(UIWindowClass c);
};
