// The program's own small font: every character of every text that the program or its layouts
// carry is in it, so that start-up never needs the system's full CJK face; the kit's faces
// choose it first and keep the full face behind it for any other text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <set>

#include "kit/style.h"

static void initResources() {
  Q_INIT_RESOURCE(resources);
}

namespace {

const QString kFont = QStringLiteral(":/fonts/xh-zenhei.ttf");

// Every character of the program's sources and layouts, ASCII included.
std::set<char32_t> programCharacters() {
  std::set<char32_t> chars;
  for (char32_t c = 0x20; c < 0x7F; ++c)
    chars.insert(c);
  for (const char* dir : {"app", "resources/layouts"}) {
    QDirIterator it(QStringLiteral(XH_SOURCE_DIR "/") + QLatin1String(dir),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.json")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
      for (const char32_t c : QString::fromUtf8(f.readAll()).toUcs4())
        if (c >= 0x80) chars.insert(c);
    }
  }
  return chars;
}

TEST(ProgramFont, HoldsEveryCharacterOfTheProgramsTexts) {
  initResources();
  QFile file(kFont);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QRawFont font(file.readAll(), 12);
  ASSERT_TRUE(font.isValid());
  const std::set<char32_t> chars = programCharacters();
  ASSERT_GT(chars.size(), 200u) << "the sources were not found";
  QString missing;
  for (const char32_t c : chars)
    if (!font.supportsCharacter(c)) missing += QString::fromUcs4(&c, 1);
  EXPECT_TRUE(missing.isEmpty()) << "not in the font (scripts/make-assets.sh cuts it anew): "
                                 << missing.toStdString();
}

TEST(ProgramFont, TheKitsFacesChooseItFirstWithTheFullFaceBehind) {
  initResources();
  kit::useProgramFont(kFont);
  const QStringList families = kit::defaultFont().families();
  ASSERT_FALSE(families.isEmpty());
  EXPECT_EQ(families.front(), QStringLiteral("XH Zen Hei"));
  // The full face is one of the program's packages (fonts-wqy-zenhei): without it, there is
  // nothing behind the small font to check, and that is a failure.
  ASSERT_TRUE(QFontDatabase::families().contains(QStringLiteral("WenQuanYi Zen Hei")))
      << "the system's CJK face WenQuanYi Zen Hei is not installed";
  EXPECT_TRUE(families.contains(QStringLiteral("WenQuanYi Zen Hei")))
      << families.join(',').toStdString();
  EXPECT_EQ(kit::defaultFont().pixelSize(), 12);
  EXPECT_EQ(QApplication::font(), kit::defaultFont()) << "the application's font, set once";
}

}  // namespace
