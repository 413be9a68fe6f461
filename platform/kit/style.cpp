#include "kit/style.h"

#include <QFontDatabase>
#include <QHash>
#include <QWidget>

namespace kit {

namespace {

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

QFont font(const QString& face, int pixelSize) {
  const QString name = face.startsWith(QLatin1Char('@')) ? face.mid(1) : face;
  QFont f;
  const QString family = familyFor(name);
  if (family.isEmpty())
    f.setFamilies(familiesFor(name));
  else
    f.setFamily(family);
  f.setPixelSize(pixelSize);
  f.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
  return f;
}

QFont defaultFont() { return font(QStringLiteral("宋体"), 12); }

QFont kitFont() { return font(QStringLiteral("宋体"), 12); }

void applySkin(QWidget& window) {
  window.setAutoFillBackground(true);
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, palette::kWindow);
  pal.setColor(QPalette::WindowText, palette::kText);
  pal.setColor(QPalette::Highlight, palette::kAccent);
  window.setPalette(pal);
  window.setStyleSheet(QStringLiteral(R"(
QPushButton {
  color: #243240; background: #e6edf4; border: 1px solid #9fb4c8; border-radius: 3px;
  padding: 0px;
}
QPushButton:hover { background: #d7e6f3; border-color: #2f80c2; }
QPushButton:pressed { background: #c3d8ea; }
QPushButton:disabled { color: #9aa6b2; background: #eef1f4; border-color: #cbd5de; }
QPushButton:focus { border-color: #2f80c2; }
QComboBox {
  color: #243240; background: #ffffff; border: 1px solid #9fb4c8; border-radius: 2px;
  padding: 0px 2px;
}
QComboBox:disabled { color: #9aa6b2; background: #eef1f4; border-color: #cbd5de; }
QComboBox:focus { border-color: #2f80c2; }
QComboBox::drop-down { width: 14px; border: none; }
QComboBox QAbstractItemView {
  background: #ffffff; selection-background-color: #2f80c2; selection-color: #ffffff;
}
QPlainTextEdit {
  color: #243240; background: #ffffff; border: 1px solid #9fb4c8; border-radius: 2px;
}
QPlainTextEdit:disabled { color: #9aa6b2; background: #eef1f4; }
QTreeWidget {
  background: #ffffff; border: 1px solid #9fb4c8; alternate-background-color: #f3f7fb;
  selection-background-color: #2f80c2; selection-color: #ffffff;
}
QHeaderView::section {
  background: #e6edf4; color: #243240; border: none; border-right: 1px solid #c5d3df;
  border-bottom: 1px solid #9fb4c8; padding: 0px 2px;
}
QGroupBox { border: none; margin: 0px; padding: 0px; }
QCheckBox, QRadioButton { color: #243240; spacing: 3px; }
QCheckBox:disabled, QRadioButton:disabled { color: #9aa6b2; }
QLabel { color: #243240; }
)"));
}

}  // namespace kit
