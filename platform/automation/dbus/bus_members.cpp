/*
 * Reads introspection XML into a flat list of methods and properties. readBusMembers walks the
 * interfaces under the root node, readInterface walks one interface's elements, and readMethod and
 * readProperty each consume one element. Every reader leaves the stream after the element it was
 * given, so the caller's loop continues at the next sibling.
 */
#include "platform/automation/dbus/bus_members.h"

#include <QXmlStreamReader>

namespace vantic {
namespace {

bool standardInterface(const QString& name) { return name.startsWith(QStringLiteral("org.freedesktop.DBus.")); }

// Reads one <method> element (the reader is at its start).
BusMember readMethod(QXmlStreamReader& xml, const QString& interface) {
  BusMember member;
  member.kind = BusMember::Kind::Method;
  member.interface = interface;
  member.name = xml.attributes().value(QStringLiteral("name")).toString();
  // Skipping each child after reading its attributes keeps the loop at the method's own children;
  // annotations and other elements are passed over.
  while (xml.readNextStartElement()) {
    if (xml.name() == QStringLiteral("arg")) {
      QString type = xml.attributes().value(QStringLiteral("type")).toString();
      QString direction = xml.attributes().value(QStringLiteral("direction")).toString();
      if (direction == QStringLiteral("out")) {
        // Only the first output argument is kept. An argument without direction="out", including
        // one with no direction at all, counts as an input.
        if (member.output.isEmpty()) member.output = type;
      } else {
        member.inputs << type;
      }
    }
    xml.skipCurrentElement();
  }
  return member;
}

BusMember readProperty(QXmlStreamReader& xml, const QString& interface) {
  BusMember member;
  member.kind = BusMember::Kind::Property;
  member.interface = interface;
  member.name = xml.attributes().value(QStringLiteral("name")).toString();
  member.output = xml.attributes().value(QStringLiteral("type")).toString();
  QString access = xml.attributes().value(QStringLiteral("access")).toString();
  // The access text is searched for substrings, so "readwrite" makes the property both readable
  // and writable.
  member.readable = access.contains(QStringLiteral("read"));
  member.writable = access.contains(QStringLiteral("write"));
  xml.skipCurrentElement();
  return member;
}

void readInterface(QXmlStreamReader& xml, const QString& name, std::vector<BusMember>& members) {
  while (xml.readNextStartElement()) {
    if (xml.name() == QStringLiteral("method"))
      members.push_back(readMethod(xml, name));
    else if (xml.name() == QStringLiteral("property"))
      members.push_back(readProperty(xml, name));
    else
      xml.skipCurrentElement();
  }
}

}  // namespace

bool readBusMembers(const QString& introspection, const QString& interface, std::vector<BusMember>& members) {
  members.clear();
  bool found = false;
  QXmlStreamReader xml(introspection);
  if (!xml.readNextStartElement() || xml.name() != QStringLiteral("node")) return false;
  while (xml.readNextStartElement()) {
    if (xml.name() != QStringLiteral("interface")) {
      xml.skipCurrentElement();
      continue;
    }
    QString name = xml.attributes().value(QStringLiteral("name")).toString();
    // With no interface named, every interface whose name starts with "org.freedesktop.DBus." is
    // left out. `found` becomes true only when at least one interface is taken, so an object with
    // only the standard interfaces gives false.
    bool wanted = interface.isEmpty() ? !standardInterface(name) : name == interface;
    if (!wanted) {
      xml.skipCurrentElement();
      continue;
    }
    found = true;
    readInterface(xml, name, members);
  }
  return !xml.hasError() && found;
}

}  // namespace vantic
