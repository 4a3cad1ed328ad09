/*
 * Expands the HM_VARIABLES_FIELDS list twice: into the constant descriptor table that Fields hands
 * out, and into the assignments that restore the initial values.
 */
#include "state/Variables.h"

namespace hm {

namespace {
#define HM_VARIABLE_ROW(type, name, init) HM_FIELD_INFO(Variables, type, name),
const FieldInfo kVariablesFields[] = {HM_VARIABLES_FIELDS(HM_VARIABLE_ROW)};
#undef HM_VARIABLE_ROW
}  // namespace

std::span<const FieldInfo> Variables::Fields() { return kVariablesFields; }

void Variables::ResetToInitialValues() {
#define HM_RESET_VARIABLE(type, name, init) name = init;
    HM_VARIABLES_FIELDS(HM_RESET_VARIABLE)
#undef HM_RESET_VARIABLE
}

}  // namespace hm
