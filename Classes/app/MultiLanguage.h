// Localized strings: the language index of the device or of the player's choice, and
// the text for an English key from "MultiLanguage.plist".
#pragma once

#include <string>

// Index of a lower-case two-letter language code in the game's table; 13 (English) for a
// code the table does not know.
int languageIndexForCode(const std::string& code);
// The code of a language index ("fr" for 19); null for an index outside the table.
const char* languageCodeForIndex(int index);
// Every code of the table, comma-separated, for messages.
std::string languageCodeList();

// The device's language index (the code comes from the application base).
int getCurrentLanguageID();

// The text for an English key. Every call first refreshes LanguageID (device language,
// or the stored choice when the player picked one) and returns the entry of that index in
// the key's array; where that entry is missing, empty or not a text, the English entry
// (index 13). A missing key, or no usable English entry either, gives the key itself. The
// text lives as long as the process.
const char* KivMultiLanguageString(const char* key);

// Launch's language step: LanguageID from the stored choice or the device.
void chooseLanguageAtLaunch();

// Sounds are looked for in the folder of the current language first (fr/ for French), then
// as named: the player asks LanguageID at each call, so every voice follows the
// language the texts are shown in. English has no folder: its voices are the pack's own.
void installLanguageVoices();
