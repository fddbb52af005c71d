/*
 * Splits a "dbus:" address into bus, service, object path and optional interface, and checks each
 * part against the bus's naming rules with regular expressions. Any failure gives no address.
 */
#include "platform/automation/dbus/bus_address.h"

#include <QRegularExpression>

namespace vantic {
namespace {

bool validPath(const QString& path) {
  static const QRegularExpression pattern(QStringLiteral("^/$|^(/[A-Za-z0-9_]+)+$"));
  return pattern.match(path).hasMatch();
}

bool validName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)+$"));
  return name.size() <= 255 && pattern.match(name).hasMatch();
}

bool validService(const QString& service) {
  static const QRegularExpression unique(QStringLiteral("^:[A-Za-z0-9_-]+(\\.[A-Za-z0-9_-]+)+$"));
  static const QRegularExpression known(QStringLiteral("^[A-Za-z_-][A-Za-z0-9_-]*(\\.[A-Za-z_-][A-Za-z0-9_-]*)+$"));
  return service.size() <= 255 && (unique.match(service).hasMatch() || known.match(service).hasMatch());
}

}  // namespace

std::optional<BusAddress> parseBusAddress(std::u16string_view text) {
  QString address = QString::fromStdU16String(std::u16string(text));
  // Only the prefix and the bus name ignore case; the other parts keep theirs. Example:
  // "DBUS:System:org.example.Svc/obj#org.example.If" gives systemBus true, service
  // "org.example.Svc", path "/obj" and interface "org.example.If".
  if (!address.startsWith(QStringLiteral("dbus:"), Qt::CaseInsensitive)) return std::nullopt;
  address = address.mid(5);
  BusAddress result;
  if (address.startsWith(QStringLiteral("session:"), Qt::CaseInsensitive)) {
    address = address.mid(8);
  } else if (address.startsWith(QStringLiteral("system:"), Qt::CaseInsensitive)) {
    result.systemBus = true;
    address = address.mid(7);
  } else {
    return std::nullopt;
  }
  // The interface is cut off first, so a '#' never reaches the path check.
  qsizetype hash = address.indexOf(u'#');
  if (hash >= 0) {
    result.interface = address.mid(hash + 1);
    address.truncate(hash);
    if (!validName(result.interface)) return std::nullopt;
  }
  qsizetype slash = address.indexOf(u'/');
  // The first slash starts the path, so it must exist and must not be the first character, which
  // would leave the service empty.
  if (slash <= 0) return std::nullopt;
  result.service = address.left(slash);
  result.path = address.mid(slash);
  if (!validService(result.service) || !validPath(result.path)) return std::nullopt;
  return result;
}

}  // namespace vantic
