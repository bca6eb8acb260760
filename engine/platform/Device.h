// What the engine asks of the device: the accelerometer switch and message boxes.
#pragma once

#include <functional>
#include <string>

namespace engine {

namespace Device {
void setAccelerometerEnabled(bool enabled);
bool isAccelerometerEnabled();
} // namespace Device

// Shows a message to the person; always logged as "messageBox: <title>: <message>". A
// windowed host may install a presenter that shows it too.
void messageBox(const char* message, const char* title);
void setMessageBoxPresenter(std::function<void(const std::string& message, const std::string& title)> presenter);

} // namespace engine
