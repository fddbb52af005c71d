/*
 * Provides automation objects for message-bus objects. DbusObjects::open parses the address, makes
 * sure the bus answers, asks the object for its introspection data and wraps the members listed
 * there in a DbusObject. A DbusObject numbers those members from 1 in the order read. It turns
 * each invoke into a method call or a Properties Get or Set, converting arguments with
 * variantToBus and the reply's first value with busToVariant. Every call waits through callWithin,
 * bounded by the call limit and cut short by the stop check.
 */
#include "platform/automation/dbus/bus_objects.h"

#include <thread>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include "platform/automation/dbus/bus_address.h"
#include "platform/automation/dbus/bus_members.h"
#include "platform/automation/dbus/bus_probe.h"
#include "platform/automation/dbus/bus_values.h"

namespace vantic {
namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");

// Errors that mean the member, or the object it belongs to, is not there.
bool unknownMember(const QString& name) {
  static const QStringList kNames = {
      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
      QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
      QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
      QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
  };
  return kNames.contains(name);
}

bool badArguments(const QString& name) {
  return name == QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs") ||
         name == QStringLiteral("org.freedesktop.DBus.Error.InvalidSignature");
}

const QString kNoReply = QStringLiteral("org.freedesktop.DBus.Error.NoReply");
// How often a call's wait looks at the stop request.
constexpr auto kStopCheck = std::chrono::milliseconds(20);

// Sends a call and waits for its answer: at most `limit`, and only while
// `stop` says to go on. An answer that does not come is an error NoReply.
QDBusMessage callWithin(QDBusConnection& connection, const QDBusMessage& message, std::chrono::milliseconds limit,
                        const std::function<bool()>& stop) {
  // The loop polls rather than blocks, so a stop request is noticed within about kStopCheck.
  QDBusPendingCall pending = connection.asyncCall(message, int(limit.count()));
  while (!pending.isFinished()) {
    // A stop makes a local error reply named NoReply, so send treats it like a call that timed
    // out.
    if (stop && stop()) return message.createErrorReply(kNoReply, QStringLiteral("the program is stopping"));
    std::this_thread::sleep_for(kStopCheck);
  }
  return pending.reply();
}

VnString newString(const QString& text) {
  return vn_string_alloc(reinterpret_cast<const VnChar*>(text.utf16()), uint32_t(text.size()));
}

class DbusObject : public AutomationObject {
 public:
  // `call` bounds each call's wait, `stop` ends it early.
  DbusObject(QDBusConnection connection, BusAddress address, std::vector<BusMember> members,
             std::chrono::milliseconds call, std::function<bool()> stop)
      : connection_(std::move(connection)),
        address_(std::move(address)),
        members_(std::move(members)),
        callLimit_(call),
        stop_(std::move(stop)) {}

  VnResult memberId(std::u16string_view name, int32_t& id) override {
    QString wanted = QString::fromStdU16String(std::u16string(name));
    for (size_t i = 0; i < members_.size(); ++i) {
      if (members_[i].name.compare(wanted, Qt::CaseInsensitive) == 0) {
        // Member numbers are the index plus one, so 0 is never handed out. When two members share
        // a name, even across interfaces or only differing in case, the first one read wins.
        id = int32_t(i + 1);
        return VN_OK;
      }
    }
    id = VN_DISPID_UNKNOWN;
    return VN_DISP_E_UNKNOWNNAME;
  }

  VnResult invoke(int32_t member, uint32_t, uint16_t flags, VnDispParams& params, VnVariant* result,
                  VnExcepInfo* exception, uint32_t* argumentError) override {
    // Numbers outside 1..size are rejected before members_ is indexed.
    if (member < 1 || size_t(member) > members_.size()) return VN_DISP_E_MEMBERNOTFOUND;
    const BusMember& target = members_[size_t(member - 1)];
    Call call{params, result, exception, argumentError};
    // Properties decide on the flags themselves. A method accepts either method or property-get
    // flags, so reading a method like a property calls it.
    if (target.kind == BusMember::Kind::Property) return property(target, flags, call);
    if (!(flags & (VN_DISPATCH_METHOD | VN_DISPATCH_PROPERTYGET))) return VN_DISP_E_MEMBERNOTFOUND;
    return method(target, call);
  }

 private:
  struct Call {
    VnDispParams& params;
    VnVariant* result;
    VnExcepInfo* exception;
    uint32_t* argumentError;
  };

  VnResult property(const BusMember& target, uint16_t flags, Call& call) {
    const VnDispParams& p = call.params;
    if (flags & VN_DISPATCH_PROPERTYPUT) {
      // A put must carry exactly one argument, named as the property-put value.
      if (p.argCount != 1 || p.namedArgCount != 1 || !p.namedArgs || p.namedArgs[0] != VN_DISPID_PROPERTYPUT)
        return VN_DISP_E_PARAMNOTFOUND;
      QVariant value;
      // convert only checks the argument and records a failure at position 0; the second
      // variantToBus produces the value that is sent.
      VnResult converted = convert(p.args[0], target.output, 0, call);
      if (VN_FAILED(converted)) return converted;
      variantToBus(p.args[0], target.output, value);
      QDBusMessage message = QDBusMessage::createMethodCall(address_.service, address_.path, kPropertiesInterface,
                                                            QStringLiteral("Set"));
      // Set takes the interface, the property name and the value wrapped as a bus variant.
      message << target.interface << target.name << QVariant::fromValue(QDBusVariant(value));
      return send(message, call);
    }
    // A get is accepted with property-get or method flags and takes no arguments of any kind.
    if (!(flags & VN_DISPATCH_PROPERTYGET) && !(flags & VN_DISPATCH_METHOD)) return VN_DISP_E_MEMBERNOTFOUND;
    if (p.namedArgCount) return VN_DISP_E_NONAMEDARGS;
    if (p.argCount) return VN_DISP_E_BADPARAMCOUNT;
    QDBusMessage message =
        QDBusMessage::createMethodCall(address_.service, address_.path, kPropertiesInterface, QStringLiteral("Get"));
    message << target.interface << target.name;
    return send(message, call);
  }

  VnResult method(const BusMember& target, Call& call) {
    const VnDispParams& p = call.params;
    if (p.namedArgCount) return VN_DISP_E_NONAMEDARGS;
    // The count must match the introspected inputs exactly; there are no optional arguments.
    if (p.argCount != uint32_t(target.inputs.size())) return VN_DISP_E_BADPARAMCOUNT;
    QVariantList arguments;
    // The first parameter is the last element of the array.
    for (uint32_t i = 0; i < p.argCount; ++i) {
      // Example: with three arguments, input signature 0 pairs with args[2] and signature 2 with
      // args[0]; a failure reports the array index `at`.
      uint32_t at = p.argCount - 1 - i;
      VnResult converted = convert(p.args[at], target.inputs[qsizetype(i)], at, call);
      if (VN_FAILED(converted)) return converted;
      QVariant value;
      variantToBus(p.args[at], target.inputs[qsizetype(i)], value);
      arguments << value;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(address_.service, address_.path, target.interface, target.name);
    message.setArguments(arguments);
    return send(message, call);
  }

  VnResult convert(const VnVariant& argument, const QString& signature, uint32_t at, Call& call) {
    QVariant ignored;
    switch (variantToBus(argument, signature, ignored)) {
      case BusConversion::Done: return VN_OK;
      case BusConversion::Overflow: return VN_DISP_E_OVERFLOW;
      case BusConversion::TypeMismatch: break;
    }
    if (call.argumentError) *call.argumentError = at;
    return VN_DISP_E_TYPEMISMATCH;
  }

  // Sends the call and waits for the reply; its first value is the result.
  VnResult send(const QDBusMessage& message, Call& call) {
    QDBusMessage reply = callWithin(connection_, message, callLimit_, stop_);
    if (reply.type() == QDBusMessage::ReplyMessage) {
      // A reply without values leaves the result untouched; values after the first are dropped.
      if (call.result && !reply.arguments().isEmpty()) busToVariant(reply.arguments().constFirst(), *call.result);
      return VN_OK;
    }
    // A reply that is neither a reply nor an error message counts as NoReply.
    QString name = reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : kNoReply;
    if (unknownMember(name)) return VN_DISP_E_MEMBERNOTFOUND;
    if (badArguments(name)) {
      // The bus does not say which argument was wrong, so position 0 is reported.
      if (call.argumentError) *call.argumentError = 0;
      return VN_DISP_E_TYPEMISMATCH;
    }
    if (call.exception) {
      QString text = reply.errorMessage().isEmpty() ? name : name + QStringLiteral(": ") + reply.errorMessage();
      // These strings are newly allocated; the AutomationObject contract leaves freeing them to
      // the caller.
      call.exception->description = newString(text);
      call.exception->source = newString(address_.service);
      call.exception->scode = VN_E_FAIL;
    }
    return VN_DISP_E_EXCEPTION;
  }

  QDBusConnection connection_;
  BusAddress address_;
  std::vector<BusMember> members_;
  std::chrono::milliseconds callLimit_;
  std::function<bool()> stop_;
};

}  // namespace

DbusObjects::DbusObjects() : limits_(Limits{}) {}

DbusObjects::DbusObjects(Limits limits) : limits_(limits) {}

// Qt connects to a bus once per process and keeps the connection; until it
// has, the bus must first show that it answers.
bool DbusObjects::reachable(bool systemBus) {
  // Index 0 is the session bus and 1 the system bus. Only a success is remembered, so a failed
  // probe is tried again on the next open.
  if (connected_[systemBus ? 1 : 0]) return true;
  BusProbe probe = probeBus(busAddressOf(systemBus), limits_.connect, stop_);
  // A bus that does not answer within limits_.connect is reported unreachable without asking Qt to
  // connect.
  if (probe == BusProbe::Silent || probe == BusProbe::Unreachable) return false;
  QDBusConnection connection = systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
  connected_[systemBus ? 1 : 0] = connection.isConnected();
  return connected_[systemBus ? 1 : 0];
}

std::unique_ptr<AutomationObject> DbusObjects::open(std::u16string_view text) {
  auto address = parseBusAddress(text);
  if (!address || !reachable(address->systemBus)) return nullptr;
  QDBusConnection connection = address->systemBus ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
  QDBusMessage introspect = QDBusMessage::createMethodCall(address->service, address->path,
                                                           kIntrospectableInterface, QStringLiteral("Introspect"));
  QDBusMessage reply = callWithin(connection, introspect, limits_.call, stop_);
  // Introspect answers with the XML as its first argument; an error, a timeout or a stop gives no
  // object.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return nullptr;
  std::vector<BusMember> members;
  // readBusMembers fails when the address names an interface the object lacks, so such an address
  // opens nothing.
  if (!readBusMembers(reply.arguments().constFirst().toString(), address->interface, members)) return nullptr;
  // The object gets the same call limit and stop check, so its later calls are bounded like the
  // introspection.
  return std::make_unique<DbusObject>(connection, std::move(*address), std::move(members), limits_.call, stop_);
}

}  // namespace vantic
