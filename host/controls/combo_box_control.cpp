/*
 * Builds the COMBOBOX control on a QComboBox subclass and keeps its items in an ItemStrings made
 * from the combo's model and the CBS_SORT flag. Every applet change runs with applet_ set, which
 * keeps currentIndexChanged from reporting CBN_SELCHANGE. changeItems then undoes the selection
 * moves that Qt makes on its own. The popup's opening and closing reach the parent through a
 * callback the control installs on the widget. Edit and focus notices come from the line edit when
 * there is one, and from the combo otherwise.
 */
#include "host/controls/combo_box_control.h"

#include <QLineEdit>
#include <QStandardItemModel>

#include "builtins/ui/control_messages.h"

namespace vantic {
namespace {

class PlatformCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // create sets this. It is called before the popup opens and after it closes, so CBN_DROPDOWN
  // comes first and CBN_CLOSEUP comes last.
  std::function<void(bool shown)> dropped;

  void showPopup() override {
    if (dropped) dropped(true);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (dropped) dropped(false);
  }
};

}  // namespace

ComboBoxControl* ComboBoxControl::create(QWidget* parent, uint32_t style, const QString& text) {
  auto* combo = new PlatformCombo(parent);
  // The low two style bits pick the kind, and only CBS_DROPDOWNLIST has no edit field.
  bool editable = (style & 0x3) != CBS_DROPDOWNLIST;
  combo->setEditable(editable);
  // NoInsert keeps text typed into the edit field from being added as an item, so items change
  // only through messages.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(8);
  auto* control = new ComboBoxControl(combo, style);
  // The control is a QObject child of the combo, so the pointer captured here lives as long as the
  // widget that calls it.
  combo->dropped = [control](bool shown) { control->notify(shown ? CBN_DROPDOWN : CBN_CLOSEUP); };
  if (editable) combo->setEditText(text);
  return control;
}

ComboBoxControl::ComboBoxControl(QComboBox* combo, uint32_t style)
    : Control(combo), combo_(combo), items_(qobject_cast<QStandardItemModel*>(combo->model()), style & CBS_SORT) {
  connect(combo_, &QComboBox::currentIndexChanged, this, [this] {
    // Selections made by the applet are silent; only the user's picks notify.
    if (!applet_) notify(CBN_SELCHANGE);
  });
  if (QLineEdit* edit = combo_->lineEdit()) {
    connect(edit, &QLineEdit::textEdited, this, [this] { notify(CBN_EDITCHANGE); });
    notifyFocus(*this, edit, [this](bool in) { notify(in ? CBN_SETFOCUS : CBN_KILLFOCUS); });
  } else {
    notifyFocus(*this, combo_, [this](bool in) { notify(in ? CBN_SETFOCUS : CBN_KILLFOCUS); });
  }
}

template <class F>
int32_t ComboBoxControl::changeItems(F change, int32_t removed) {
  applet_ = true;
  int32_t before = combo_->currentIndex();
  QString beforeText = combo_->currentText();
  // Qt selects the first item added to a list with no selection and moves the selection off a
  // removed item, and this check undoes both. For example, adding "a" to an empty list makes Qt
  // select 0, so the index goes back to -1 and the edit text goes back to its earlier value. A
  // failed delete (result below 0) changes nothing.
  int32_t result = change();
  if ((before == -1 && combo_->currentIndex() != -1) || (before != -1 && before == removed && result >= 0)) {
    // A new first item is not selected; a deleted selected item leaves none.
    combo_->setCurrentIndex(-1);
    // After a delete the edit text is cleared. After an add, the text from before the change is
    // restored.
    if (combo_->isEditable()) combo_->setEditText(before == -1 ? beforeText : QString());
  }
  applet_ = false;
  return result;
}

int32_t ComboBoxControl::setSelection(int32_t index) {
  applet_ = true;
  bool valid = items_.valid(index);
  // An index that items_ rejects clears the selection and the edit text, and the call returns
  // CB_ERR.
  combo_->setCurrentIndex(valid ? index : -1);
  if (!valid && combo_->isEditable()) combo_->setEditText(QString());
  applet_ = false;
  return valid ? index : CB_ERR;
}

QString ComboBoxControl::text() const { return combo_->currentText(); }

void ComboBoxControl::setText(const QString& text) {
  if (combo_->isEditable()) combo_->setEditText(text);
}

int32_t ComboBoxControl::send(const WindowMessage& m) {
  auto index = int32_t(m.wParam);
  switch (m.number) {
    case CB_ADDSTRING: return changeItems([&] { return items_.add(textOf(m.lText)); });
    case CB_INSERTSTRING: return changeItems([&] { return items_.insert(index, textOf(m.lText)); });
    // The deleted index is passed so changeItems can tell whether the selected item went.
    case CB_DELETESTRING: return changeItems([&] { return items_.remove(index); }, index);
    case CB_RESETCONTENT:
      changeItems([&] {
        items_.clear();
        return 0;
      });
      // No removed index is given for a reset, so the edit text is cleared here instead.
      if (combo_->isEditable()) combo_->setEditText(QString());
      return 0;
    case CB_GETCOUNT: return items_.count();
    case CB_GETCURSEL: return combo_->currentIndex();
    case CB_SETCURSEL: return setSelection(index);
    case CB_GETLBTEXTLEN: return items_.valid(index) ? int32_t(items_.text(index).size()) : CB_ERR;
    case CB_GETLBTEXT: {
      if (!items_.valid(index)) return CB_ERR;
      QString text = items_.text(index);
      // The capacity is the text's length plus one, and readOut writes at most capacity minus one
      // units, so the whole text is written.
      readOut(text, m, uint32_t(text.size()) + 1);
      return int32_t(text.size());
    }
    case CB_FINDSTRING: return items_.find(index, textOf(m.lText), false);
    case CB_FINDSTRINGEXACT: return items_.find(index, textOf(m.lText), true);
    case CB_SELECTSTRING: {
      int32_t found = items_.find(index, textOf(m.lText), false);
      return found < 0 ? CB_ERR : setSelection(found);
    }
    case CB_GETITEMDATA: return items_.data(index);
    case CB_SETITEMDATA: return items_.setData(index, m.lParam);
    case CB_SHOWDROPDOWN:
      if (m.wParam) combo_->showPopup();
      else combo_->hidePopup();
      // Both opening and closing report 1.
      return 1;
    // The top of the list is always reported as 0. CB_SETTOPINDEX only checks the index.
    case CB_GETTOPINDEX: return 0;
    case CB_SETTOPINDEX: return items_.valid(index) ? 0 : CB_ERR;
    case WM_SETTEXT: {
      if (combo_->isEditable()) return Control::send(m);
      // Without an edit field the text must name an item, which is selected.
      int32_t found = items_.find(-1, textOf(m.lText), true);
      // The comma expression selects the found item, then returns 1.
      return found < 0 ? CB_ERR : (setSelection(found), 1);
    }
    default: return Control::send(m);
  }
}

}  // namespace vantic
