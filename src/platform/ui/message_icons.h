#pragma once
// The icons of the message boxes, drawn as vectors at the screen's device pixel
// ratio, so that they stay sharp at 150 % and 200 % (the style's bitmaps are
// scaled up and look blurred or blocky there).

#include <QPixmap>

namespace velmora::ui {

enum class MessageIconKind { kInformation, kQuestion, kWarning, kError };

// A pixmap of `logical_size` x `logical_size` logical pixels for a screen with
// `device_pixel_ratio`.
QPixmap MessageIcon(MessageIconKind kind, int logical_size, qreal device_pixel_ratio);

}  // namespace velmora::ui
