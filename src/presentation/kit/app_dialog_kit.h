#pragma once

// The dialog kit in one include: widths of dialog bodies, errors as sentences, the danger
// button and the field caption.
#include "core/utils/friendly_error.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"

#include <functional>

class QWidget;

namespace tessaly {

// Width of a dialog body: 92 % of the window, at most `max`, less the 44 of the dialog's
// side insets; never negative.
double modalBodyWidth(double windowWidth, double max = 440);
double modalBodyWidth(const QWidget *context, double max = 440);

// The narrowest body a dialog with the usual side insets has room for: a narrower one leaves
// a strip of the dialog empty beside it.
int leastModalBodyWidth();
// The width of a dialog whose body is `bodyWidth` wide, with the usual side insets.
int modalWidthForBody(int bodyWidth);

// Makes `body` as wide as a dialog body in the window of `context`, now and each time that
// window changes width, so that a dialog open while the window is resized lays itself out
// again. `relayout`, when given, hears each new width (rows laid out for a width, a picked
// number of columns); the first width it hears is the one `body` starts with.
void followModalBodyWidth(QWidget *body, const QWidget *context, double max = 440,
                          std::function<void(int)> relayout = {});

// The same with the width `widthFor` gives for the window's width (a dialog's own rule).
void followWindowWidth(QWidget *body, const QWidget *context,
                       std::function<int(double windowWidth)> widthFor,
                       std::function<void(int)> relayout = {});

// Calls `follow` with the width of `watched` now and each time it changes, while `owner`
// lives: what a dialog chose for a layout (words that point to a column beside the list)
// follows that layout while the dialog is open.
void followWidth(QObject *owner, QWidget *watched, std::function<void(int width)> follow);

} // namespace tessaly
