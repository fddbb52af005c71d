// The window classes that HM_CREATECONTROL can create. Each class is a
// factory registered under its upper-case name that makes a control (its
// widget and the adapter answering its messages); the six standard classes
// also forward their key and pen input to the main window's procedure.
#pragma once

#include <functional>
#include <map>

#include <QString>
#include <QWidget>

#include "builtins/ui/control_host.h"
#include "host/controls/control.h"

namespace vantic {

class ControlClasses {
 public:
  using Creator = std::function<Control*(QWidget* parent, const ControlCreateRecord& record)>;

  void add(const QString& upperName, Creator creator) { creators_[upperName] = std::move(creator); }
  // A new control of the class, or null when the class is unknown or the
  // factory refused.
  Control* create(const QString& upperName, QWidget* parent, const ControlCreateRecord& record) const {
    auto it = creators_.find(upperName);
    return it == creators_.end() ? nullptr : it->second(parent, record);
  }

  // EDIT, BUTTON, COMBOBOX, LISTBOX, SCROLLBAR and STATIC.
  static bool forwardsInput(const QString& upperName);

 private:
  std::map<QString, Creator> creators_;
};

}  // namespace vantic
