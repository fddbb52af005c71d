// A small service on the session bus for the automation tests: object
// /org/vantic/Test with interface org.vantic.Test, properties of each basic
// type and a few methods, one of which (Stall) is never answered. It owns
// the name given as its first argument (default org.vantic.TestService) and
// runs until killed. Named
// org.freedesktop.Notifications it also serves a desktop notification
// service's Notify method, which writes what it was given to standard
// output and answers with the number 7. "Serving NAME" on standard output
// says that it is ready.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <QTextStream>
#include <QVariantMap>

namespace {

// The only interface whose members and properties the test object serves.
const QString kInterface = QStringLiteral("org.vantic.Test");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Clients take argument and property types from these D-Bus signature codes: y byte, b boolean, n
// and q 16-bit, i and u 32-bit, x and t 64-bit, d double, s text, o object path, v variant, as a
// text list, a{sv} a dictionary.
const char kIntrospection[] = R"(<node>
  <interface name="org.vantic.Test">
    <property name="Byte" type="y" access="readwrite"/>
    <property name="Flag" type="b" access="readwrite"/>
    <property name="Short" type="n" access="readwrite"/>
    <property name="UShort" type="q" access="readwrite"/>
    <property name="Int" type="i" access="readwrite"/>
    <property name="UInt" type="u" access="readwrite"/>
    <property name="Long" type="x" access="readwrite"/>
    <property name="Double" type="d" access="readwrite"/>
    <property name="Text" type="s" access="readwrite"/>
    <property name="Path" type="o" access="readwrite"/>
    <property name="Fixed" type="i" access="read"/>
    <property name="Names" type="as" access="read"/>
    <method name="Describe">
      <arg name="byte" type="y" direction="in"/>
      <arg name="flag" type="b" direction="in"/>
      <arg name="short" type="n" direction="in"/>
      <arg name="ushort" type="q" direction="in"/>
      <arg name="int" type="i" direction="in"/>
      <arg name="uint" type="u" direction="in"/>
      <arg name="long" type="x" direction="in"/>
      <arg name="ulong" type="t" direction="in"/>
      <arg name="double" type="d" direction="in"/>
      <arg name="text" type="s" direction="in"/>
      <arg name="path" type="o" direction="in"/>
      <arg name="any" type="v" direction="in"/>
      <arg name="description" type="s" direction="out"/>
    </method>
    <method name="Divide">
      <arg name="dividend" type="i" direction="in"/>
      <arg name="divisor" type="i" direction="in"/>
      <arg name="quotient" type="i" direction="out"/>
    </method>
    <method name="Notify">
      <arg name="summary" type="s" direction="in"/>
      <arg name="actions" type="as" direction="in"/>
      <arg name="hints" type="a{sv}" direction="in"/>
      <arg name="id" type="u" direction="out"/>
    </method>
    <method name="Vanished"/>
    <method name="Stall">
      <arg name="never" type="i" direction="out"/>
    </method>
    <method name="Stalled">
      <arg name="count" type="i" direction="out"/>
    </method>
  </interface>
</node>
)";

// Builds the text that Describe and Notify report: a variant as v(...) around its content, a path
// as its text, booleans as true or false, bytes as decimal numbers, doubles with up to 15
// significant digits, anything else through toString.
QString describe(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusVariant>())
    return QStringLiteral("v(") + describe(value.value<QDBusVariant>().variant()) + QStringLiteral(")");
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  if (value.metaType() == QMetaType::fromType<bool>()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
  if (value.metaType() == QMetaType::fromType<uchar>()) return QString::number(value.value<uchar>());
  if (value.metaType() == QMetaType::fromType<double>()) return QString::number(value.toDouble(), 'g', 15);
  return value.toString();
}

// Handles every message sent to /org/vantic/Test; values_ holds each property's current value, and
// its Qt type also decides which writes are accepted.
class TestObject : public QDBusVirtualObject {
 public:
  TestObject() {
    // These starting values are the ones the property-reading test expects.
    values_ = {
        {QStringLiteral("Byte"), QVariant::fromValue(uchar(200))},
        {QStringLiteral("Flag"), QVariant::fromValue(true)},
        {QStringLiteral("Short"), QVariant::fromValue(short(-300))},
        {QStringLiteral("UShort"), QVariant::fromValue(ushort(60000))},
        {QStringLiteral("Int"), QVariant::fromValue(int(-70000))},
        {QStringLiteral("UInt"), QVariant::fromValue(uint(4000000000u))},
        {QStringLiteral("Long"), QVariant::fromValue(qlonglong(-5000000000LL))},
        {QStringLiteral("Double"), QVariant::fromValue(2.5)},
        {QStringLiteral("Text"), QVariant::fromValue(QStringLiteral("h\u00e9llo"))},
        {QStringLiteral("Path"), QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/vantic/Test")))},
        {QStringLiteral("Fixed"), QVariant::fromValue(int(42))},
        {QStringLiteral("Names"), QVariant::fromValue(QStringList{QStringLiteral("a")})},
    };
  }

  QString introspect(const QString&) const override {
    QString xml = QString::fromUtf8(kIntrospection);
    // Returns the text from "<interface" up to, not including, "</node>": the length passed to mid
    // is the distance between the two positions.
    return xml.mid(xml.indexOf(QStringLiteral("<interface")), xml.lastIndexOf(QStringLiteral("</node>")) - xml.indexOf(QStringLiteral("<interface")));
  }

  // Stall is never answered; Stalled says how many Stall calls came.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // No reply is sent, yet true is returned so Qt treats the call as handled and sends no error
    // either; the caller waits until its own time runs out.
    if (message.interface() == kInterface && message.member() == QStringLiteral("Stall")) {
      ++stalled_;
      return true;
    }
    if (message.interface() == kInterface && message.member() == QStringLiteral("Stalled")) {
      // The count of Stall calls lets a test see that its call has arrived.
      connection.send(message.createReply(stalled_));
      return true;
    }
    // Every other message gets exactly one reply, a result or an error.
    QDBusMessage reply = answer(message);
    connection.send(reply);
    return true;
  }

 private:
  // Introspection returns the full document; Properties calls go to property(); any other named
  // interface is refused, while a call with no interface is matched by member alone. Members not
  // handled here, Vanished among them, end with UnknownMethod.
  QDBusMessage answer(const QDBusMessage& message) {
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Introspectable"))
      return message.createReply(QString::fromUtf8(kIntrospection));
    if (message.interface() == kProperties) return property(message);
    if (message.interface() != kInterface && !message.interface().isEmpty())
      return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), message.interface());
    if (member == QStringLiteral("Describe")) {
      QStringList parts;
      for (const QVariant& arg : args) parts << describe(arg);
      return message.createReply(parts.join(u' '));
    }
    // Divide needs exactly two arguments; other counts fall through to UnknownMethod.
    if (member == QStringLiteral("Divide") && args.size() == 2) {
      // Checked before dividing; the error name and message are the ones the client's box must
      // show.
      if (args[1].toInt() == 0)
        return message.createErrorReply(QStringLiteral("org.vantic.Error.DivisionByZero"),
                                        QStringLiteral("cannot divide by zero"));
      // Integer division truncates, so 7 / 2 answers 3.
      return message.createReply(args[0].toInt() / args[1].toInt());
    }
    if (member == QStringLiteral("Notify") && args.size() == 3) {
      // Ten per action plus one per hint: one action and an empty dictionary answer 10.
      uint seen = uint(args[1].toStringList().size() * 10 + args[2].toMap().size());
      return message.createReply(QVariant::fromValue(seen));
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), member);
  }

  QDBusMessage property(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    // Both Get and Set carry the interface first and the property name second.
    if (args.size() < 2 || args[0].toString() != kInterface)
      return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("interface"));
    const QString name = args[1].toString();
    if (!values_.contains(name))
      return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"), name);
    if (message.member() == QStringLiteral("Get"))
      return message.createReply(QVariant::fromValue(QDBusVariant(values_[name])));
    if (message.member() == QStringLiteral("Set") && args.size() == 3) {
      // Fixed and Names are the read-only properties; this is the error the client shows after
      // "Error 0:".
      if (name == QStringLiteral("Fixed") || name == QStringLiteral("Names"))
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"), name);
      QVariant value = args[2].value<QDBusVariant>().variant();
      // A value of any other Qt type is refused, so Byte only accepts a byte, never an int of the
      // same number.
      if (value.metaType() != values_[name].metaType())
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), QStringLiteral("type"));
      values_[name] = value;
      return message.createReply();
    }
    return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), message.member());
  }

  QMap<QString, QVariant> values_;
  // Counts Stall calls; read through Stalled.
  int stalled_ = 0;
};

// Notify takes eight arguments, two of them a text list and a dictionary, and answers an unsigned
// number.
const char kNotificationsIntrospection[] = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
  </interface>
</node>
)";

class NotificationsObject : public QDBusVirtualObject {
 public:
  // Returns no fragment; introspection calls are answered in handleMessage with the full document.
  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Introspectable")) {
      connection.send(message.createReply(QString::fromUtf8(kNotificationsIntrospection)));
      return true;
    }
    // Anything but an eight-argument Notify is refused as an unknown method.
    if (message.member() != QStringLiteral("Notify") || message.arguments().size() != 8) {
      connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                               message.member()));
      return true;
    }
    QStringList parts;
    for (const QVariant& arg : message.arguments()) parts << describe(arg);
    // Qt::endl flushes, so a reader of standard output sees each line as soon as it is written.
    QTextStream(stdout) << "Notify " << parts.join(u'|') << Qt::endl;
    // Every accepted Notify answers 7.
    connection.send(message.createReply(QVariant::fromValue(uint(7))));
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Without an argument the service owns org.vantic.TestService.
  QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("org.vantic.TestService");
  QDBusConnection bus = QDBusConnection::sessionBus();
  TestObject object;
  NotificationsObject notifications;
  // The notifications object is registered only when serving that well-known name; a failed
  // registration ends the program with 1.
  if (name == QStringLiteral("org.freedesktop.Notifications") &&
      !bus.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications)) {
    QTextStream(stderr) << "cannot serve notifications: " << bus.lastError().message() << "\n";
    return 1;
  }
  // The object is registered before the name is taken, so once the name shows on the bus every
  // call to it is answered.
  if (!bus.registerVirtualObject(QStringLiteral("/org/vantic/Test"), &object) || !bus.registerService(name)) {
    QTextStream(stderr) << "cannot serve on the session bus: " << bus.lastError().message() << "\n";
    return 1;
  }
  // This line tells a reader that the service is ready.
  QTextStream(stdout) << "Serving " << name << Qt::endl;
  // Runs the event loop until the process is killed.
  return application.exec();
}
