// libvantic's C interface: class identifier texts, strings, variants and
// the registry functions over the device root's store.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/registry.h"
#include "platform/tests/temp_device_root.h"
#include "vantic/automation.h"
#include "vantic/registry.h"

namespace vantic {
namespace {

// The view's own size is passed, so a text of the wrong length fails the length check rather than
// being read past.
VnResult parse(std::u16string_view text, VnGuid& guid) {
  return vn_guid_from_text(text.data(), uint32_t(text.size()), &guid);
}

TEST(ClassIdentifierText, ParsesEitherCaseAndWritesUpperCase) {
  VnGuid upper{}, lower{};
  // Both cases parse; the checks below show that data4[0] comes from the fourth group and data4[7]
  // from the last pair.
  ASSERT_EQ(parse(u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}", upper), VN_OK);
  ASSERT_EQ(parse(u"{6b1a3f52-0c7e-4d8b-9a21-5e3c7b9d0f14}", lower), VN_OK);
  EXPECT_TRUE(vn_guid_equal(&upper, &lower));
  EXPECT_EQ(upper.data1, 0x6B1A3F52u);
  EXPECT_EQ(upper.data2, 0x0C7E);
  EXPECT_EQ(upper.data3, 0x4D8B);
  EXPECT_EQ(upper.data4[0], 0x9A);
  EXPECT_EQ(upper.data4[7], 0x14);
  VnChar text[39];
  vn_guid_to_text(&lower, text);
  // The lower-case input comes back in upper case.
  EXPECT_EQ(std::u16string(text), u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14}");
}

TEST(ClassIdentifierText, RefusesOtherForms) {
  // The forms refused are: empty; no braces; a last group too short; a last group too long; a
  // misplaced dash; a non-hex digit; a space with a short first group; and parentheses for braces.
  for (std::u16string_view text : {u"", u"6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14",
                                   u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F1}", u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F145}",
                                   u"{6B1A3F52-0C7E-4D8B-9A215-E3C7B9D0F14}", u"{6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F1G}",
                                   u"{ 6B1A3F5-0C7E-4D8B-9A21-5E3C7B9D0F14}", u"(6B1A3F52-0C7E-4D8B-9A21-5E3C7B9D0F14)"}) {
    // data1 still being 1 after each refusal shows that nothing is written on failure.
    VnGuid guid{1, 2, 3, {4}};
    EXPECT_EQ(parse(text, guid), VN_CO_E_CLASSSTRING) << std::string(text.begin(), text.end());
    EXPECT_EQ(guid.data1, 1u);
  }
}

TEST(AutomationStrings, KeepTheirLengthAndATerminator) {
  // The embedded zero counts toward the length; only the prefix decides the length, not the
  // terminator.
  VnString text = vn_string_alloc(u"a\0b", 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(vn_string_length(text), 3u);
  EXPECT_EQ(std::u16string_view(text, 3), std::u16string_view(u"a\0b", 3));
  EXPECT_EQ(text[3], 0);
  VnString zeros = vn_string_alloc(nullptr, 2);
  // A null source gives zeroed units, and the terminator is zero as well.
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0);
  EXPECT_EQ(vn_string_length(nullptr), 0u);
  vn_string_free(text);
  vn_string_free(zeros);
  // Freeing null does nothing.
  vn_string_free(nullptr);
}

TEST(AutomationVariants, ACopyOwnsItsOwnString) {
  VnVariant source, copy;
  vn_variant_init(&source);
  vn_variant_init(&copy);
  source.vt = VN_VT_BSTR;
  source.value.bstrVal = vn_string_alloc(u"text", 4);
  ASSERT_EQ(vn_variant_copy(&copy, &source), VN_OK);
  // A different pointer shows the copy allocated its own string, which stays readable after the
  // source is cleared.
  EXPECT_NE(copy.value.bstrVal, source.value.bstrVal);
  vn_variant_clear(&source);
  EXPECT_EQ(source.vt, VN_VT_EMPTY);
  EXPECT_EQ(std::u16string_view(copy.value.bstrVal, vn_string_length(copy.value.bstrVal)), u"text");
  vn_variant_clear(&copy);
}

class RegistryInterface : public ::testing::Test {
 protected:
  // Each C call opens the registry of the root this variable names, so it must be set before any
  // call. The member root already exists when SetUp runs.
  void SetUp() override { ::setenv("VANTIC_ROOT", root.path().c_str(), 1); }
  testing::TempDeviceRoot root;
};

TEST_F(RegistryInterface, WritesWhereTheRuntimeReads) {
  // A null name writes the default value, which readText finds under the empty name.
  ASSERT_EQ(vn_reg_set_text(VN_HKEY_CLASSES_ROOT, u"A\\B", nullptr, u"default"), 0);
  uint32_t number = 7;
  ASSERT_EQ(vn_reg_set_value(VN_HKEY_CURRENT_USER, u"A", u"N", VN_REG_DWORD, &number, 4), 0);
  Registry registry{root.files()};
  std::u16string text;
  // Lower-case "a\\b" and "n" below find the keys and value written in another case, because names
  // are compared by their folded form.
  EXPECT_EQ(registry.readText(RegistryRoot::ClassesRoot, u"a\\b", u"", text), 0);
  EXPECT_EQ(text, u"default");
  uint32_t read = 0;
  EXPECT_EQ(registry.readNumber(RegistryRoot::CurrentUser, u"A", u"n", read), 0);
  EXPECT_EQ(read, 7u);
}

TEST_F(RegistryInterface, ReadsBySizeThenData) {
  ASSERT_EQ(vn_reg_set_text(VN_HKEY_LOCAL_MACHINE, u"K", u"V", u"abc"), 0);
  uint32_t type = 0, size = 0;
  EXPECT_EQ(vn_reg_get_value(VN_HKEY_LOCAL_MACHINE, u"K", u"V", &type, nullptr, &size), 0);
  EXPECT_EQ(type, VN_REG_SZ);
  // "abc" is three units plus a zero unit, so it takes 8 bytes.
  EXPECT_EQ(size, 8u);
  char16_t small[2];
  uint32_t smallSize = sizeof small;
  // A 4-byte buffer is too small: the call returns VN_REG_MORE_DATA and puts the needed size in
  // smallSize.
  EXPECT_EQ(vn_reg_get_value(VN_HKEY_LOCAL_MACHINE, u"K", u"V", nullptr, small, &smallSize), VN_REG_MORE_DATA);
  EXPECT_EQ(smallSize, 8u);
  char16_t buffer[4];
  // size still holds 8 from the first call, which is exactly the 8 bytes of buffer.
  EXPECT_EQ(vn_reg_get_value(VN_HKEY_LOCAL_MACHINE, u"K", u"V", nullptr, buffer, &size), 0);
  EXPECT_EQ(std::u16string(buffer), u"abc");
}

TEST_F(RegistryInterface, RefusesBadRootsAndReportsMissingKeys) {
  uint32_t size = 0;
  // Root 4 is past the last root, and the test expects the invalid-parameter status 87.
  EXPECT_EQ(vn_reg_set_text(4, u"K", nullptr, u"x"), 87);
  EXPECT_EQ(vn_reg_get_value(VN_HKEY_USERS, u"Missing", nullptr, nullptr, nullptr, &size), VN_REG_NOT_FOUND);
  ASSERT_EQ(vn_reg_set_text(VN_HKEY_USERS, u"K\\Sub", nullptr, u"x"), 0);
  // Deleting K also removes K\Sub, so reading it afterwards finds no key.
  EXPECT_EQ(vn_reg_delete_key(VN_HKEY_USERS, u"K"), 0);
  EXPECT_EQ(vn_reg_get_value(VN_HKEY_USERS, u"K\\Sub", nullptr, nullptr, nullptr, &size), VN_REG_NOT_FOUND);
}

}  // namespace
}  // namespace vantic
