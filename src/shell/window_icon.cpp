#include "shell/window_icon.h"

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
    const QPixmap image(QStringLiteral(":/icons/glimmora-setup-%1.png").arg(size));
    if (!image.isNull()) icon.addPixmap(image);
  }
  return icon;
}
