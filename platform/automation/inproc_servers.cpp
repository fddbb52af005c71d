/*
 * Loads an in-process server library named in the registry and exposes the dispatch interface it
 * hands out as an AutomationObject. createInprocObject goes from library path to class object,
 * then to instance, then to dispatch interface, releasing each intermediate reference once the
 * next is held. InprocObject then owns the one remaining dispatch reference, forwards member
 * lookups and calls to its table and releases it on destruction.
 */
#include "platform/automation/inproc_servers.h"

#include <dlfcn.h>

#include <string>

#include "platform/device_files.h"
#include "platform/registry.h"
#include "vm/shared_library.h"

namespace vantic {
namespace {

const VnGuid kIidNull = VN_IID_NULL_INIT;
const VnGuid kIidUnknown = VN_IID_UNKNOWN_INIT;
const VnGuid kIidDispatch = VN_IID_DISPATCH_INIT;
const VnGuid kIidClassFactory = VN_IID_CLASSFACTORY_INIT;

class InprocObject : public AutomationObject {
 public:
  // Takes over one reference without adding to it; copying is deleted so that this reference is
  // released exactly once, in the destructor.
  explicit InprocObject(VnDispatch* dispatch) : dispatch_(dispatch) {}
  ~InprocObject() override { dispatch_->table->Release(dispatch_); }
  InprocObject(const InprocObject&) = delete;
  InprocObject& operator=(const InprocObject&) = delete;

  VnResult memberId(std::u16string_view name, int32_t& id) override {
    // The table takes null-terminated names and a string_view need not be terminated, so the name
    // is copied first.
    std::u16string terminated(name);
    const VnChar* names[] = {terminated.c_str()};
    return dispatch_->table->GetIDsOfNames(dispatch_, &kIidNull, names, 1, VN_LOCALE_USER_DEFAULT, &id);
  }

  VnResult invoke(int32_t member, uint32_t locale, uint16_t flags, VnDispParams& params, VnVariant* result,
                  VnExcepInfo* exception, uint32_t* argumentError) override {
    return dispatch_->table->Invoke(dispatch_, member, &kIidNull, locale, flags, &params, result, exception,
                                    argumentError);
  }

 private:
  VnDispatch* dispatch_;
};

// The library path registered for the class; empty when there is none.
std::string serverLibrary(Registry& registry, const DeviceFiles& files, const VnGuid& clsid) {
  VnChar text[39];
  vn_guid_to_text(&clsid, text);
  std::u16string path = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
  std::u16string library;
  // The empty value name reads the key's default value, taken as the library's path; nativePath
  // then maps it for this machine.
  if (registry.readText(RegistryRoot::ClassesRoot, path, u"", library) != RegistryStatus::kSuccess) return {};
  if (library.empty()) return {};
  return files.nativePath(library);
}

template <class Function>
Function entryPoint(void* library, const char* name) {
  return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

std::unique_ptr<AutomationObject> adoptDispatch(VnDispatch* dispatch) {
  return dispatch ? std::make_unique<InprocObject>(dispatch) : nullptr;
}

std::unique_ptr<AutomationObject> createInprocObject(Registry& registry, const DeviceFiles& files,
                                                     const VnGuid& clsid) {
  std::string path = serverLibrary(registry, files, clsid);
  if (path.empty()) return nullptr;
  void* library = openSharedLibrary(path);
  if (!library) return nullptr;
  auto getClassObject = entryPoint<VnGetClassObjectFunction>(library, VN_GET_CLASS_OBJECT_NAME);
  if (!getClassObject) {
    dlclose(library);  // nothing of it is in use yet
    return nullptr;
  }
  void* factoryPointer = nullptr;
  // From here on the library is not closed even on failure, since the class object or anything it
  // created may still run its code.
  if (VN_FAILED(getClassObject(&clsid, &kIidClassFactory, &factoryPointer)) || !factoryPointer) return nullptr;
  auto* factory = static_cast<VnClassFactory*>(factoryPointer);
  void* unknownPointer = nullptr;
  VnResult created = factory->table->CreateInstance(factory, nullptr, &kIidUnknown, &unknownPointer);
  // The factory is released whether or not creation succeeded; only the instance is needed from
  // here.
  factory->table->Release(factory);
  if (VN_FAILED(created) || !unknownPointer) return nullptr;
  auto* unknown = static_cast<VnUnknown*>(unknownPointer);
  void* dispatch = nullptr;
  VnResult asked = unknown->table->QueryInterface(unknown, &kIidDispatch, &dispatch);
  // The IUnknown is released after the query; the dispatch pointer that the query returned is what
  // adoptDispatch takes over.
  unknown->table->Release(unknown);
  if (VN_FAILED(asked) || !dispatch) return nullptr;
  return adoptDispatch(static_cast<VnDispatch*>(dispatch));
}

}  // namespace vantic
