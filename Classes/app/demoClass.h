// The game's gateway to the Java side: ads, promotion hooks, sharing, the gallery, the
// multitouch switch and the language hand-off. Static operations only; no state of its
// own (what it keeps is in the globals and the settings store).
//
// Every call into Java looks its class and method up afresh; when a lookup fails the call
// does nothing and returns its failure value (false, null, ""). Engine thread only.
#pragma once

#include <jni.h>

#include <functional>
#include <string>

#include "engine/jni/JniHelper.h"

class demoClass {
public:
    // ---- Used by the game ----
    // Tells the Java side the game's language; English ("13") is sent whatever the index.
    static void My_LanguageCodeIs(int id);
    static void ShowFullScreenAd();
    static void Show_Small_Ad();
    static void Hide_Small_Ad();
    // True when the Java side says the rectangle ad is loaded (its count is above 0).
    static bool Is_Small_Ad_Loaded();
    // Stores "isSmallAdLoaded".
    static void Small_Ad_Succesfully_Loaded(bool loaded);
    // Asks the Java side to share "Image_Save.png" from the writable directory. With no
    // Java side to ask, hands its path to the host's share (a browser's), else copies it
    // to the user's pictures folder.
    static void Open_Share_Sheet();
    // The host's own way of sharing a saved picture (the page's Web Share or download);
    // null for none.
    static void setHostShare(std::function<void(const std::string& picturePath)> share);
    // The copy on its own: into the XDG pictures folder (else the home folder) under a
    // name with the date and time, whole or not at all; the new file's path, or "" with a
    // log line.
    static std::string copySharePictureToPictures();
    // A folder that takes the copies instead of the user's pictures folder (a scripted
    // run's own); "" goes back to the user's.
    static void setShareFolder(const std::string& folder);
    // The stored "Scale_Ratio" (0 when never stored).
    static float GetAdScaleRatio();
    // Fits the running scene to the banner by ScalePixels (see the native ScaleMyView).
    static void ScaleMyView_Global();
    static void KIVPromotion_ShowMoreButton();
    static void KIVPromotion_HideMoreButton();
    static void KIVPromotion_ShowHomeScreenPopup(bool show);
    static void LoadKIVPromotion();

    // ---- Kept for the Java side's other builds; no scene calls them ----
    // The activity object; the holder deletes its local reference when it ends.
    static engine::JniLocalRef<jobject> getInstance();
    static void setMultiTouchOn(bool on);
    static void saveToGallry(const std::string& path);
    static void Show_Banner();
    static void Hide_Banner();
    static void ShowAdColonyAd();
    // The stored "isAdColonyAdAvailable".
    static bool isAdcolonyAdAvailable();
    // Interstitial pacing: a run of consecutive view numbers earns a full-screen ad.
    static void addViewData(int v);
    static void checkFullAd();
    static void show_chartboost();
    static std::string addPath();
    static void StartAnimation();
    static void StopAnimation();
    static void ConfigureAdColony();
    static void Initialize_AdmobBanner();
    static void checkDeviceLanguage();
    static bool isAdVisible();
    static bool isValidForAdColonyAd();
    static bool CheckInternetConnection();
    static bool isGameAvailable(const std::string& name);
};
