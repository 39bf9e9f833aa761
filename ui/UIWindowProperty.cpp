/*
 * Maps each layer value to its fixed name by a switch.
 */
#include "ui/UIWindowProperty.h"

std::string_view UIWindowTypeName(UIWindowType type) {
    switch (type) {
    case UIWindowType::Bottom:
        return "Bottom";
    case UIWindowType::Fixed:
        return "Fixed";
    case UIWindowType::Normal:
        return "Normal";
    case UIWindowType::Normal2:
        return "Normal2";
    case UIWindowType::Popup:
        return "Popup";
    case UIWindowType::Popup2:
        return "Popup2";
    case UIWindowType::Top:
        return "Top";
    case UIWindowType::Top2:
        return "Top2";
    }
    // Reached only by a value outside the enumerators, such as 150 cast to the type.
    return "Unknown";
}
