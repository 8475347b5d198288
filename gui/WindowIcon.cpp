#include <QString>
#include <array>

#include "WindowFrame.h"

namespace quarrow {

QIcon quarrowIcon() {
    // The sizes rendered from icons/quarrow.svg by the build (see CMakeLists.txt).
    constexpr std::array sizes = {16, 32, 48, 64, 128, 256};
    QIcon icon;
    for (const int size : sizes) {
        icon.addFile(QStringLiteral(":/icons/%1x%1/quarrow.png").arg(size));
    }
    return icon;
}

}  // namespace quarrow
