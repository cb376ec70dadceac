#pragma once

// The dialog kit in one include: widths of dialog bodies, errors as sentences, the danger
// button and the field caption.
#include "core/utils/friendly_error.h"
#include "presentation/kit/app_buttons.h"
#include "presentation/kit/app_modal.h"
#include "presentation/kit/app_text.h"

class QWidget;

namespace tessaly {

// Width of a dialog body: 92 % of the window, at most `max`, less the 44 of the dialog's
// side insets; never negative.
double modalBodyWidth(double windowWidth, double max = 440);
double modalBodyWidth(const QWidget *context, double max = 440);

} // namespace tessaly
