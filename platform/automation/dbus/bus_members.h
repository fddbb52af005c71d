// The members of a bus object, read from its introspection data.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

namespace vantic {

struct BusMember {
  enum class Kind { Method, Property };
  Kind kind = Kind::Method;
  QString name;
  QString interface;
  QStringList inputs;  // methods: the signature of each input argument
  QString output;      // methods: the first output's signature; properties: the type
  bool readable = false;
  bool writable = false;
};

// Methods and properties of `interface` (of every interface but the bus's
// own standard ones when it is empty), in the order the data lists them.
// False when the data cannot be read or does not have the interface.
bool readBusMembers(const QString& introspection, const QString& interface, std::vector<BusMember>& members);

}  // namespace vantic
