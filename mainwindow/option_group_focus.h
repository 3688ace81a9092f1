// Keyboard focus in a frame of option buttons, as desktop toolkits have it:
// the frame is a single stop of the Tab order, Tab and Shift+Tab land on its
// selected button, and the arrow keys move the selection within the frame.
#pragma once

class QGroupBox;

namespace bypass {

// Keeps the Tab stop of the frame's option buttons on the selected one from
// now on; the buttons keep their place in the focus chain. The arrow keys are
// Qt's own for buttons that exclude each other: they move the focus and select
// the button they reach, a click as far as the button's handlers can tell.
void keepTabStopOnSelectedOption(QGroupBox* frame);

} // namespace bypass
