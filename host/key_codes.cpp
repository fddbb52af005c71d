/*
 * Converts between Qt key codes and Windows-style virtual-key bytes, and gives the text a plain
 * press of a virtual key types. Letters, digits, keypad digits and F1–F24 are computed from their
 * ranges. Every other key comes from the kKeys table.
 */
#include "host/key_codes.h"

#include <iterator>

namespace vantic {
namespace {

// The table is searched front to back. In reverse lookups the first entry with a given virtual key
// wins: 0x0D maps back to Key_Return and 0xBB to Key_Equal.
struct KeyPair {
  int qtKey;
  uint8_t virtualKey;
  char16_t text;  // what a plain press types, 0 for none
};

// Keys whose codes are not simply their letter or digit.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 0x08, u'\b'}, {Qt::Key_Tab, 0x09, u'\t'},      {Qt::Key_Return, 0x0D, u'\r'},
    {Qt::Key_Enter, 0x0D, u'\r'},     {Qt::Key_Shift, 0x10, 0},        {Qt::Key_Control, 0x11, 0},
    {Qt::Key_Alt, 0x12, 0},           {Qt::Key_Pause, 0x13, 0},        {Qt::Key_CapsLock, 0x14, 0},
    {Qt::Key_Escape, 0x1B, 0x1B},     {Qt::Key_Space, 0x20, u' '},     {Qt::Key_PageUp, 0x21, 0},
    {Qt::Key_PageDown, 0x22, 0},      {Qt::Key_End, 0x23, 0},          {Qt::Key_Home, 0x24, 0},
    {Qt::Key_Left, 0x25, 0},          {Qt::Key_Up, 0x26, 0},           {Qt::Key_Right, 0x27, 0},
    {Qt::Key_Down, 0x28, 0},          {Qt::Key_Print, 0x2C, 0},        {Qt::Key_Insert, 0x2D, 0},
    {Qt::Key_Delete, 0x2E, 0},        {Qt::Key_Help, 0x2F, 0},         {Qt::Key_Asterisk, 0x6A, u'*'},
    {Qt::Key_Semicolon, 0xBA, u';'}, {Qt::Key_Equal, 0xBB, u'='},    {Qt::Key_Plus, 0xBB, u'+'},
    {Qt::Key_Comma, 0xBC, u','},      {Qt::Key_Minus, 0xBD, u'-'},     {Qt::Key_Period, 0xBE, u'.'},
    {Qt::Key_Slash, 0xBF, u'/'},      {Qt::Key_QuoteLeft, 0xC0, u'`'}, {Qt::Key_BracketLeft, 0xDB, u'['},
    {Qt::Key_Backslash, 0xDC, u'\\'}, {Qt::Key_BracketRight, 0xDD, u']'}, {Qt::Key_Apostrophe, 0xDE, u'\''},
    {Qt::Key_NumLock, 0x90, 0},       {Qt::Key_ScrollLock, 0x91, 0},
};

}  // namespace

uint8_t virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  // Qt's letter codes are contiguous: Key_C gives 'A' + 2 = 0x43.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return uint8_t('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
    int digit = qtKey - Qt::Key_0;
    // A keypad digit maps to 0x60–0x69: keypad 5 gives 0x65, and the top-row 5 gives '5'.
    return uint8_t((modifiers & Qt::KeypadModifier) ? 0x60 + digit : '0' + digit);
  }
  // F1–F24 map to 0x70–0x87: F3 gives 0x72.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return uint8_t(0x70 + (qtKey - Qt::Key_F1));
  for (const KeyPair& k : kKeys)
    if (k.qtKey == qtKey) return k.virtualKey;
  // 0 means no virtual key; the input forwarder then falls back to the native code.
  return 0;
}

int qtKeyOf(uint8_t vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  // Keypad virtual keys map back to the plain Qt digit keys, so the keypad distinction is not
  // kept.
  if (vk >= 0x60 && vk <= 0x69) return Qt::Key_0 + (vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return Qt::Key_F1 + (vk - 0x70);
  for (const KeyPair& k : kKeys)
    if (k.virtualKey == vk) return k.qtKey;
  return Qt::Key_unknown;
}

QString textOfVirtualKey(uint8_t vk) {
  // Letters give lower case, as a press without Shift types.
  if (vk >= 'A' && vk <= 'Z') return QString(QChar(char16_t(vk - 'A' + 'a')));
  if (vk >= '0' && vk <= '9') return QString(QChar(char16_t(vk)));
  if (vk >= 0x60 && vk <= 0x69) return QString(QChar(char16_t('0' + vk - 0x60)));
  for (const KeyPair& k : kKeys)
    if (k.virtualKey == vk) return k.text ? QString(QChar(k.text)) : QString();
  // Empty for unmapped keys; table keys whose text is 0 return empty inside the loop.
  return {};
}

}  // namespace vantic
