// Two switches a host or a parent sets for the whole process: the helping hand that
// prompts a child who has stopped playing, and the kiosk mode that keeps a small child in
// the game. Both are read on the engine thread when a scene needs them.
#pragma once

// The stored setting that turns the helping hand off for good ("HelpingHand", a bool;
// true when missing). It is read, never written, by the game.
inline constexpr const char* kHelpingHandKey = "HelpingHand";

// The host's word on the helping hand (--no-hints says false); on by default.
void setHelpingHandAllowed(bool allowed);
// Whether a level entered now gives hints: the host allows them and the stored setting
// does not turn them off.
bool helpingHandOn();

// Kiosk mode: leaving a level by the back key, sharing and leaving the game all go
// through the parent gate first. Off by default.
void setKioskMode(bool on);
bool kioskMode();
