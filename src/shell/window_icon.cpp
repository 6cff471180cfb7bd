#include "shell/window_icon.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

/// The images live in a static library, where the linker keeps only what is
/// called: their registration is asked for by name, once. (Outside any namespace,
/// as the registration function is global.)
static void RegisterIconResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(icons);
    return true;
  }();
  (void)registered;
}

QIcon LoadWindowIcon() {
  RegisterIconResources();
  QIcon icon;
  for (const int size : {16, 32}) {
    // Read as the PNG it is: a reader left to detect the format loads every image
    // plugin there is, and the libraries behind them, to ask each first.
    QImageReader reader(QStringLiteral(":/icons/glimmora-setup-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}
