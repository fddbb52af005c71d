/*
 * The com_* rows of the applet: they make automation objects and keep them in a per-Machine handle
 * table, read and write their properties, look up member numbers by name, call methods with the
 * argument list built up by com_add_arg, and release objects. Values cross between cells and
 * variants through automation_values, and a failed property write or method call shows an error
 * box worded by automation_errors. Addresses and handles arrive as int arguments; each row's int
 * result is 1 on success and 0 otherwise.
 */
#include "builtins/automation/automation_builtins.h"

#include <optional>

#include "builtins/automation/automation_errors.h"
#include "builtins/automation/automation_state.h"
#include "builtins/automation/automation_values.h"
#include "builtins/system/registry_builtins.h"
#include "builtins/ui/ui_host.h"
#include "platform/automation/automation_classes.h"
#include "platform/device_files.h"
#include "vm/machine.h"

namespace vantic {
namespace {

// Every row reaches the state through here, so the table draws its numbers from the Machine's
// shared handle numbering before any add or find.
AutomationState& stateOf(Machine& m) {
  AutomationState& state = m.state<AutomationState>();
  state.objects.drawNumbersFrom(handleNumbers(m));
  return state;
}

// Null for a handle the table does not hold, so the rows return 0 for it.
AutomationObject* objectOf(Machine& m, const Value& handle) {
  std::unique_ptr<AutomationObject>* object = stateOf(m).objects.find(handle.asInt());
  return object ? object->get() : nullptr;
}

// Cell addresses arrive as ints and are read as unsigned.
uint32_t addressOf(const Value& v) { return uint32_t(v.asInt()); }

// A variant that frees what it holds when it goes.
struct OwnedVariant {
  VnVariant v;
  OwnedVariant() { vn_variant_init(&v); }
  // Takes over the variant as given: its contents are cleared when this goes, so the source must
  // not be cleared too.
  explicit OwnedVariant(const VnVariant& from) : v(from) {}
  ~OwnedVariant() { vn_variant_clear(&v); }
  // Copies are deleted so vn_variant_clear runs once for each held value.
  OwnedVariant(const OwnedVariant&) = delete;
  OwnedVariant& operator=(const OwnedVariant&) = delete;
};

// Exception information that frees its strings when it goes.
struct OwnedException {
  // Zero-initialized, so every string the callee leaves unset is still empty when the destructor
  // runs.
  VnExcepInfo info{};
  ~OwnedException() {
    vn_string_free(info.source);
    vn_string_free(info.description);
    vn_string_free(info.helpFile);
  }
};

// The error box: no owner, caption "COM ERROR", error icon, OK. None once
// the program is asked to stop: a call cut short by a close is no error to
// show on the way out.
void showError(Machine& m, std::u16string_view operation, VnResult result, OwnedException& exception,
               uint32_t argumentError) {
  if (m.halt) return;
  // The exception's text may be filled in late; automationErrorText needs it filled.
  if (result == VN_DISP_E_EXCEPTION && exception.info.deferredFill) exception.info.deferredFill(&exception.info);
  std::u16string text = automationErrorText(operation, result, exception.info, argumentError);
  // With a UI host the box has no owner; without one the Machine host shows the text; with neither
  // nothing is shown.
  if (UiHost* ui = m.service<UiHost>()) {
    MessageRequest request{text, u"COM ERROR", MessageIcon::Error, MessageButtons::Ok};
    request.ownerless = true;
    ui->messageBox(request);
  } else if (MachineHost* host = m.host()) {
    host->showMessage(text, u"COM ERROR");
  }
}

// args[0] is the class text and args[1] the address that receives the handle; 1 only when the
// object is made, numbered and its handle written.
void comCreate(Machine& m, Value& result, int, Value* args) {
  // Library paths in the registry may be device paths.
  const DeviceFiles* files = m.service<DeviceFiles>();
  std::optional<DeviceFiles> defaultFiles;
  // The default files live in the optional until the function returns, so `files` stays valid
  // through the call that uses it.
  if (!files) files = &defaultFiles.emplace();
  auto object = createAutomationObject(machineRegistry(m), *files, m.service<BusObjects>(), args[0].textView());
  if (!object) {
    result.setInt(0);
    return;
  }
  AutomationObjects& objects = stateOf(m).objects;
  int32_t handle = objects.add(std::move(object));
  if (handle == HandleNumbers::kNone) {
    result.setInt(0);
    return;
  }
  if (!m.write(addressOf(args[1]), Value::ofInt(handle))) {
    // Nobody holds the handle: the object goes again.
    objects.close(handle);
    result.setInt(0);
    return;
  }
  result.setInt(1);
}

void comRelease(Machine& m, Value& result, int, Value* args) {
  result.setInt(stateOf(m).objects.close(args[0].asInt()) ? 1 : 0);
}

// args[1] is the member number and args[2] the address of the cell whose value is written.
void comPut(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  AutomationObject* object = objectOf(m, args[0]);
  Value cell;
  if (!object || !m.read(addressOf(args[2]), cell)) return;
  auto converted = variantForPut(cell);
  if (!converted) return;
  OwnedVariant value(*converted);
  // A property write passes its one argument as the named PROPERTYPUT argument.
  int32_t named = VN_DISPID_PROPERTYPUT;
  VnDispParams params{&value.v, &named, 1, 1};
  OwnedVariant ignored;
  OwnedException exception;
  uint32_t argumentError = 0;
  VnResult status = object->invoke(args[1].asInt(), VN_LOCALE_SYSTEM_DEFAULT, VN_DISPATCH_PROPERTYPUT, params,
                                   &ignored.v, &exception.info, &argumentError);
  if (VN_FAILED(status)) {
    showError(m, u"Member", status, exception, argumentError);
    return;
  }
  result.setInt(1);
}

// Unlike a put or a call, a failed read shows no box; the result is 1 only when the value converts
// and is stored.
void comGet(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  AutomationObject* object = objectOf(m, args[0]);
  if (!object) return;
  VnDispParams none{nullptr, nullptr, 0, 0};
  OwnedVariant value;
  OwnedException exception;
  VnResult status = object->invoke(args[1].asInt(), VN_LOCALE_USER_DEFAULT, VN_DISPATCH_PROPERTYGET, none, &value.v,
                                   &exception.info, nullptr);
  if (VN_FAILED(status)) return;
  result.setInt(storeVariant(m, value.v, addressOf(args[2])) ? 1 : 0);
}

void comGetId(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  AutomationObject* object = objectOf(m, args[0]);
  int32_t id = 0;
  if (!object || VN_FAILED(object->memberId(args[1].textView(), id))) return;
  result.setInt(m.write(addressOf(args[2]), Value::ofInt(id)) ? 1 : 0);
}

void comInvoke(Machine& m, Value& result, int, Value* args) {
  result.setInt(0);
  AutomationObject* object = objectOf(m, args[0]);
  if (!object) return;
  AutomationArguments& list = stateOf(m).arguments;
  // The whole list goes in append order with no named arguments; it is not cleared, so later calls
  // pass it again until com_clear_args.
  VnDispParams params{list.data(), nullptr, list.size(), 0};
  OwnedVariant value;
  OwnedException exception;
  uint32_t argumentError = 0;
  VnResult status = object->invoke(args[1].asInt(), VN_LOCALE_SYSTEM_DEFAULT, VN_DISPATCH_METHOD, params, &value.v,
                                   &exception.info, &argumentError);
  if (VN_FAILED(status)) {
    showError(m, u"COMInvoke", status, exception, argumentError);
    vn_variant_clear(&value.v);  // a failed call gives no result
  }
  // A failed write to the address still counts: the result's type decides.
  storeVariant(m, value.v, addressOf(args[2]));
  result.setInt(convertibleVariant(value.v) ? 1 : 0);
}

// args[0] is the type number and args[1] the cell's address; an unknown type or unreadable cell
// adds nothing, and the result is left as it was.
void comAddArg(Machine& m, Value&, int, Value* args) {
  auto argument = variantForArgument(m, args[0].asInt(), addressOf(args[1]));
  if (argument) stateOf(m).arguments.append(*argument);
}

void comClearArgs(Machine& m, Value& result, int, Value*) {
  stateOf(m).arguments.clear();
  result.setInt(1);
}

// Each name must match a catalog row; bindAllBuiltins counts any that does not.
constexpr BuiltinBinding kBindings[] = {
    {"com_create", comCreate},   {"com_release", comRelease}, {"com_put", comPut},
    {"com_get", comGet},         {"com_get_id", comGetId},    {"com_invoke", comInvoke},
    {"com_add_arg", comAddArg},  {"com_clear_args", comClearArgs},
};

}  // namespace

std::span<const BuiltinBinding> automationBuiltins() { return kBindings; }

}  // namespace vantic
