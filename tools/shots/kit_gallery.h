#pragma once

#include <QString>
#include <QWidget>

namespace tessaly::test {

// A page that shows every control of the kit at once, over a screen backdrop, for looking
// at the kit in each theme.
QWidget *makeKitGalleryPage();

// The showcase dialog: title with subtitle and close button, a field, rows and actions.
void openGalleryDialog(QWidget *context);

// A bottom sheet with a title, rows and a cancel action.
void openGallerySheet(QWidget *context);

} // namespace tessaly::test
