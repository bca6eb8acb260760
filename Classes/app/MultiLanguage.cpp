#include "MultiLanguage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <set>
#include <string_view>

#include "app/Globals.h"
#include "engine/audio/AudioPlayer.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"
#include "engine/platform/Application.h"
#include "engine/storage/SettingsStore.h"
#include "scenes/LanguageSelection.h"

namespace {

// The device-language table: the first equal code gives the index.
constexpr std::array<std::string_view, 55> kLanguageCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en", "eo", "es", "et", "fa", "fi",
    "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka", "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl",
    "pt", "px", "ro", "ru", "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
};

// The position of "en" in the table above. Adding or removing a code before it shifts this index
// and changes the meaning of indices already stored in the settings.
constexpr int kEnglish = 13;

// Texts handed out for missing keys, kept so their pointers stay valid.
const char* keptCopy(const std::string& text) {
    static std::set<std::string> kept;
    // Set elements do not move when others are inserted, so earlier pointers stay valid, and a
    // repeated text reuses its first copy.
    return kept.insert(text).first->c_str();
}

} // namespace

int languageIndexForCode(const std::string& code) {
    for (size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (kLanguageCodes[i] == code) return static_cast<int>(i);
    return kEnglish;
}

const char* languageCodeForIndex(int index) {
    if (index < 0 || static_cast<size_t>(index) >= kLanguageCodes.size()) return nullptr;
    return kLanguageCodes[static_cast<size_t>(index)].data();
}

std::string languageCodeList() {
    std::string out;
    for (std::string_view code : kLanguageCodes) {
        if (!out.empty()) out += ", ";
        out += code;
    }
    return out;
}

int getCurrentLanguageID() { return languageIndexForCode(engine::Application::deviceLanguageCode()); }

void chooseLanguageAtLaunch() {
    auto& store = engine::SettingsStore::getInstance();
    if (store.getBoolForKey("IsLocalAppLanguage")) {
        // The flag is flushed before the index: a kill between the two, or a file from
        // elsewhere, leaves a choice the chooser never offered. That counts as no choice.
        const int chosen = store.getIntegerForKey("MyMultiLanguageID", -1);
        const auto& offered = LanguageSelection::kLanguageOfButton;
        if (std::find(std::begin(offered), std::end(offered), chosen) != std::end(offered) &&
            store.hasKey("MyMultiLanguageID")) {
            LanguageID = chosen;
            return;
        }
        // Every text lookup comes here: the line is written once for each stored state.
        const bool stored = store.hasKey("MyMultiLanguageID");
        const bool readable = stored && store.getIntegerForKey("MyMultiLanguageID", 0) == chosen;
        const std::string state = !stored ? "missing" : !readable ? "unreadable" : std::to_string(chosen);
        if (engine::firstReport("MyMultiLanguageID " + state)) {
            if (!stored)
                engine::logError("settings: \"IsLocalAppLanguage\" is set without \"MyMultiLanguageID\"; the "
                                 "device's language is used");
            else if (!readable)
                engine::logError("settings: \"MyMultiLanguageID\" is not a whole number a language can have; the "
                                 "device's language is used");
            else
                engine::logError("settings: \"MyMultiLanguageID\" %d is not a language the chooser offers; the "
                                 "device's language is used",
                                 chosen);
        }
    }
    LanguageID = getCurrentLanguageID();
}

namespace {

// The usable text at index of a key's array: a non-empty string, or null.
const std::string* textAt(const engine::ValueVector& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    const engine::Value& v = list[static_cast<size_t>(index)];
    if (v.getType() != engine::Value::Type::String || v.asStringRef().empty()) return nullptr;
    return &v.asStringRef();
}

} // namespace

const char* KivMultiLanguageString(const char* key) {
    chooseLanguageAtLaunch();
    if (!key) return keptCopy("");
    if (towerPositions) {
        const engine::Value* texts = towerPositions->objectForKey(key);
        if (texts && texts->getType() == engine::Value::Type::Vector) {
            const auto& list = texts->asValueVector();
            // The child's language; English where a translation is missing or empty.
            for (int index : {LanguageID, kEnglish})
                if (const std::string* text = textAt(list, index)) return text->c_str();
        }
    }
    return keptCopy(key);
}

void installLanguageVoices() {
    engine::AudioPlayer::setLanguageFolderProvider([] {
        const char* code = LanguageID == kEnglish ? nullptr : languageCodeForIndex(LanguageID);
        return std::string(code ? code : "");
    });
}
