/*
 * Fills the registry of control classes with one factory per class name, each a lambda that builds
 * the control on the parent widget from the creation record. Button, edit, combo box and static
 * controls take the record's style and text. The list box, scroll bar, list view and range
 * controls take only the style and ignore the text. The names are written in upper case.
 */
#include "host/controls/standard_classes.h"

#include "host/controls/button_control.h"
#include "host/controls/combo_box_control.h"
#include "host/controls/edit_control.h"
#include "host/controls/list_box_control.h"
#include "host/controls/list_view_control.h"
#include "host/controls/range_controls.h"
#include "host/controls/static_control.h"

namespace vantic {
namespace {

// The record's text is read as UTF-16 up to its terminating zero.
QString textOf(const ControlCreateRecord& r) { return QString::fromUtf16(r.text); }

}  // namespace

void registerStandardControls(ControlClasses& classes) {
  using Record = const ControlCreateRecord&;
  classes.add(QStringLiteral("BUTTON"),
              [](QWidget* p, Record r) { return ButtonControl::create(p, r.style, textOf(r)); });
  classes.add(QStringLiteral("EDIT"), [](QWidget* p, Record r) { return EditControl::create(p, r.style, textOf(r)); });
  classes.add(QStringLiteral("COMBOBOX"),
              [](QWidget* p, Record r) { return ComboBoxControl::create(p, r.style, textOf(r)); });
  classes.add(QStringLiteral("LISTBOX"), [](QWidget* p, Record r) { return ListBoxControl::create(p, r.style); });
  classes.add(QStringLiteral("SCROLLBAR"), [](QWidget* p, Record r) { return ScrollBarControl::create(p, r.style); });
  classes.add(QStringLiteral("STATIC"),
              [](QWidget* p, Record r) { return StaticControl::create(p, r.style, textOf(r)); });
  classes.add(QStringLiteral("SYSLISTVIEW32"),
              [](QWidget* p, Record r) { return ListViewControl::create(p, r.style); });
  classes.add(QStringLiteral("MSCTLS_PROGRESS32"),
              [](QWidget* p, Record r) { return ProgressControl::create(p, r.style); });
  classes.add(QStringLiteral("MSCTLS_TRACKBAR32"),
              [](QWidget* p, Record r) { return TrackbarControl::create(p, r.style); });
  classes.add(QStringLiteral("MSCTLS_UPDOWN32"),
              [](QWidget* p, Record r) { return UpDownControl::create(p, r.style); });
}

}  // namespace vantic
