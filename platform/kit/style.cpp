#include "kit/style.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QImageReader>
#include <QResource>
#include <QStyle>
#include <QWidget>

namespace kit {

namespace {

// The system face that the program's own font is a part of.
constexpr const char* kCutFrom = "WenQuanYi Zen Hei";

// The family of the program's own font, once it has been added.
QString& programFamily() {
  static QString family;
  return family;
}

QStringList familiesFor(const QString& face) {
  // Windows faces first, so that a system that has them uses them; then the CJK faces that
  // Debian ships.
  if (face == QStringLiteral("仿宋"))
    return {QStringLiteral("FangSong"), QStringLiteral("仿宋"), QStringLiteral("AR PL UKai CN"),
            QStringLiteral("WenQuanYi Zen Hei")};
  return {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Zen Hei"),
          QStringLiteral("Noto Sans CJK SC")};
}

// The first of the faces that this system has, looked up once per face: a family that is not
// there sends every text through the font fallbacks.
QString familyFor(const QString& face) {
  static QHash<QString, QString> chosen;
  auto it = chosen.find(face);
  if (it != chosen.end()) return *it;
  const QStringList installed = QFontDatabase::families();
  QString family;
  for (const QString& candidate : familiesFor(face)) {
    if (installed.contains(candidate, Qt::CaseInsensitive)) {
      family = candidate;
      break;
    }
  }
  return *chosen.insert(face, family);
}

}  // namespace

void useProgramFont(const QString& file) {
  // A resource kept uncompressed is handed over in place, without a copy on the heap.
  const QResource resource(file);
  const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                     ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                           reinterpret_cast<const char*>(resource.data()), resource.size()))
                     : QFontDatabase::addApplicationFont(file);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  if (!families.isEmpty()) programFamily() = families.front();
  QApplication::setFont(defaultFont());
}

void useFont(QWidget& widget, const QFont& font) {
  if (widget.font() != font) widget.setFont(font);
}

QFont font(const QString& face, int pixelSize) {
  const QString name = face.startsWith(QLatin1Char('@')) ? face.mid(1) : face;
  QFont f;
  const QString family = familyFor(name);
  // Where the face comes to the one that the program's own font was cut from, that small font
  // serves the program's characters and the full face every other text.
  QStringList families;
  if (!programFamily().isEmpty() && (family.isEmpty() || family == QLatin1String(kCutFrom)))
    families << programFamily();
  if (!family.isEmpty())
    families << family;
  else if (families.isEmpty())
    families = familiesFor(name);
  f.setFamilies(families);
  f.setPixelSize(pixelSize);
  f.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
  return f;
}

QFont defaultFont() {
  return font(QStringLiteral("宋体"), 12);
}

QFont kitFont() {
  return defaultFont();
}

QPixmap picture(const QString& file) {
  // With the format named by the suffix and no guessing, Qt neither loads nor asks every image
  // plugin about a PNG or BMP that it decodes itself.
  const QString suffix = QFileInfo(file).suffix().toLower();
  QImageReader named(file, suffix.toLatin1());
  named.setAutoDetectImageFormat(false);
  QImage image = named.read();
  if (image.isNull()) image = QImageReader(file).read();  // a picture whose suffix misleads
  return QPixmap::fromImage(std::move(image));
}

void applySkin(QWidget& window) {
  // A palette rather than a style sheet: the same calm colours, without a style-sheet pass over
  // every control of the window at start-up.
  static const QPalette skin = [] {
    QPalette pal = QApplication::style()->standardPalette();
    pal.setColor(QPalette::Window, palette::kWindow);
    pal.setColor(QPalette::WindowText, palette::kText);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, QColor(0xf3, 0xf7, 0xfb));
    pal.setColor(QPalette::Text, palette::kText);
    pal.setColor(QPalette::Button, QColor(0xe6, 0xed, 0xf4));
    pal.setColor(QPalette::ButtonText, palette::kText);
    pal.setColor(QPalette::Highlight, palette::kAccent);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Light, Qt::white);
    pal.setColor(QPalette::Midlight, QColor(0xd7, 0xe2, 0xec));
    pal.setColor(QPalette::Mid, QColor(0x9f, 0xb4, 0xc8));
    pal.setColor(QPalette::Dark, QColor(0x7d, 0x93, 0xa8));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(QPalette::Disabled, role, QColor(0x9a, 0xa6, 0xb2));
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(0xee, 0xf1, 0xf4));
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(0xee, 0xf1, 0xf4));
    return pal;
  }();
  window.setAutoFillBackground(true);
  window.setPalette(skin);
}

}  // namespace kit
