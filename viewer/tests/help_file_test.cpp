// The help file made from the reference data, in the help viewer: it has
// the anchor "Main-Contents", one per family and one per documented
// built-in, and opening it at a built-in's anchor shows that entry at the
// top.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

#include "builtins/reference/reference_set.h"
#include "help/reference_pages.h"
#include "viewer/help_window.h"

namespace vantic::testing {
namespace {

class HelpFileTest : public ::testing::Test {
 protected:
  HelpFileTest() {
    window.resize(700, 500);
    window.show();
  }
  // The text of the first block that shows at the top of the page.
  QString topBlock() {
    QTextCursor top = window.browser()->cursorForPosition(QPoint(4, 4));
    QTextBlock block = top.block();
    while (block.isValid() && block.text().trimmed().isEmpty()) block = block.next();
    return block.text();
  }
  HelpWindow window;
};

TEST_F(HelpFileTest, EveryBuiltinHasItsAnchorAndOpensThere) {
  ASSERT_TRUE(QFileInfo(VANTIC_HELP_FILE).isFile()) << "the help file was not built";
  std::vector<reference::Problem> problems;
  reference::ReferenceSet set = reference::loadReference(VANTIC_SOURCE_DIR "/builtins/reference", problems);
  std::vector<std::string> names = help::documentedNames(set);

  ASSERT_TRUE(window.open({QStringLiteral(VANTIC_HELP_FILE), QStringLiteral("Main-Contents")}));
  QStringList anchors = window.anchors();
  ASSERT_FALSE(anchors.isEmpty());
  EXPECT_EQ(anchors.first(), "Main-Contents");
  for (const reference::FamilyReference& family : set.families())
    EXPECT_TRUE(anchors.contains(QString::fromUtf8(catalog::familyName(family.family))));
  for (const char* guide : {"language", "controls", "examples"}) EXPECT_TRUE(anchors.contains(guide)) << guide;
  for (const std::string& name : names) {
    QString anchor = QString::fromStdString(name);
    EXPECT_TRUE(anchors.contains(anchor)) << name;
    window.open({QStringLiteral(VANTIC_HELP_FILE), anchor});
    EXPECT_EQ(topBlock(), anchor) << "opened at #" << name;
  }
}

}  // namespace
}  // namespace vantic::testing
