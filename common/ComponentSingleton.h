// ComponentSingleton<T>: base of scene-component singletons (GameManager, UIManager, ...).
//
// Instance() adopts a T already in the scene or creates the node "[" + T's name + "]" with a new
// T. A T created while no instance is set becomes the instance. OnInit runs once per instance.
// With DontDes (the default) the node survives scene changes. Destroying the instance clears it.
// A derived class that overrides Awake or OnDestroy calls the base's first.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/TypeName.h"

template <class T>
class ComponentSingleton : public engine::Component {
public:
    static T* Instance() {
        if (instance_) return instance_;
        engine::Engine* run = engine::Engine::TryCurrent();
        if (!run) return nullptr;
        if (T* existing = run->scene().FindObjectOfType<T>()) {
            Adopt(existing);
            return instance_;
        }
        engine::Node* node = run->scene().CreateNode("[" + engine::TypeName<T>() + "]");
        T* created = node->AddComponent<T>(); // its Awake adopts it
        if (!instance_) Adopt(created);
        return instance_;
    }
    static T* InstanceNotAutoCreate() { return instance_; }

    bool DontDes = true;

protected:
    ComponentSingleton() = default;
    virtual void OnInit() {}

    void Awake() override {
        if (!instance_) Adopt(static_cast<T*>(this));
    }
    void OnDestroy() override {
        if (instance_ == this) instance_ = nullptr;
    }

private:
    static void Adopt(T* t) {
        instance_ = t;
        auto* self = static_cast<ComponentSingleton<T>*>(t);
        if (self->DontDes && self->node()) self->node()->SetDontDestroyOnLoad(true);
        if (!self->initDone_) {
            self->initDone_ = true;
            self->OnInit();
        }
    }
    bool initDone_ = false;
    static inline T* instance_ = nullptr;
};
