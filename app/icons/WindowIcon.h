#pragma once

// The window's icon in every installed size, 16 to 256 pixels. 16 and 32
// are pixels (KarbenIcons.h); the larger ones are the installed PNG files,
// built into the program and read only when a size is asked for: X11 takes
// every size at the window's first show, the offscreen platform none.

#include "KarbenIcons.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>

namespace karben::icons {

// icons/hicolor/karben-N.png, under this prefix in the resources.
inline constexpr int kFileSizes[] = {24, 48, 64, 128, 256};

[[nodiscard]] inline QString iconResource(int size)
{
    return QStringLiteral(":/karben/icons/karben-%1.png").arg(size);
}

[[nodiscard]] inline QIcon windowIcon()
{
    // The pixels as they are, with no image reader.
    const auto image = [](const std::uint32_t* pixels, int size) {
        return QImage(reinterpret_cast<const uchar*>(pixels), size, size, QImage::Format_ARGB32);
    };
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image(kPixels32, kSize32)));
    icon.addPixmap(QPixmap::fromImage(image(kPixels16, kSize16)));
    for (const int size : kFileSizes) {
        icon.addFile(iconResource(size), QSize(size, size));
    }
    return icon;
}

} // namespace karben::icons
