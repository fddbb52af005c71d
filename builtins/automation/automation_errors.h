// The text of the automation error box for a failed property write or
// method call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vantic/automation.h"

namespace vantic {

// At most this many code units (the box's buffer less its terminator).
constexpr size_t kAutomationErrorUnits = 511;

// `operation` is "Member" or "COMInvoke"; `exception` is read for
// VN_DISP_E_EXCEPTION (its deferred fill, if any, must have run).
std::u16string automationErrorText(std::u16string_view operation, VnResult result, const VnExcepInfo& exception,
                                   uint32_t argumentError);

}  // namespace vantic
