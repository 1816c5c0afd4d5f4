/*
 * Finds a control's row by comparing each row's control name with the one given.
 */
#include "controls.h"

namespace zq {

const ControlRow* FindControl(Form1& form, std::string_view name) {
    for (const ControlRow& row : kControls)
        if (row.control(form).name == name) return &row;
    return nullptr;
}

}  // namespace zq
