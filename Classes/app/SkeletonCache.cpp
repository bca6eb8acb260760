#include "app/SkeletonCache.h"

#include "app/Globals.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/skeleton/Atlas.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"
#include "engine/storage/SettingsStore.h"
#include "toolkit/Factories.h"

using namespace engine;

namespace {

std::string flagKey(const std::string& atlas) { return "SpineDataFlag_" + atlas; }
std::string indexKey(const std::string& atlas) { return "SpineDataIndexNumber_" + atlas; }

// Reads the two files; null after an assertion line when either cannot be read.
SkeletonData* readSkeleton(const std::string& json, const std::string& atlasFile, float scale) {
    std::unique_ptr<Atlas> atlas = Atlas::createFromFile(atlasFile);
    if (!atlas) {
        // Once for the file as it is now (a file rewritten is a new fault).
        if (firstReport("atlas " + atlasFile + " " + FileUtils::getInstance().fileIdentity(atlasFile)))
            logAssert("Error reading atlas file.");
        return nullptr;
    }
    SkeletonJson reader(atlas.get());
    reader.setScale(scale);
    std::unique_ptr<SkeletonData> data = reader.readSkeletonDataFile(json);
    if (!data) {
        const std::string why = reader.getError().empty() ? "Error reading skeleton data file." : reader.getError();
        if (firstReport("skeleton " + json + " " + FileUtils::getInstance().fileIdentity(json) + ": " + why))
            logAssert(why.c_str());
        return nullptr;
    }
    data->adoptAtlas(std::move(atlas));
    return data.release();
}

} // namespace

void installSkeletonCache() { SkeletonNode::setFileInitializer(initSkeletonFromCache); }

SkeletonNode* createCachedSkeleton(const std::string& json, const std::string& atlas, float scale) {
    auto* node = new SkeletonNode();
    if (!node->init() || !initSkeletonFromCache(*node, json, atlas, scale)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool initSkeletonFromCache(SkeletonNode& node, const std::string& json, const std::string& atlas, float scale) {
    auto& store = SettingsStore::getInstance();

    if (store.getBoolForKey(flagKey(atlas))) {
        int idx = store.getIntegerForKey(indexKey(atlas));
        // A record that points at nothing (a settings file from elsewhere) is treated as
        // not cached rather than trusted.
        if (idx >= 1 && idx < kSkeletonCacheSize && mydata[idx]) {
            log("%s Created From Cache Animations ", atlas.c_str());
            return node.initWithData(mydata[idx], false);
        }
    }

    SkeletonData* data = readSkeleton(json, atlas, scale);
    if (!data) return true; // the node stays empty: it shows nothing

    if (!store.getBoolForKey(flagKey(atlas))) {
        int idx = store.getIntegerForKey("SpineIndex");
        if (idx >= 1 && idx < kSkeletonCacheSize) {
            store.setBoolForKey(flagKey(atlas), true);
            store.flush();
            mydata[idx] = data;
            store.setIntegerForKey(indexKey(atlas), idx);
            store.flush();
            store.setIntegerForKey("SpineIndex", idx + 1);
            store.flush();
            int n = store.getIntegerForKey("SpineResetData");
            store.setStringForKey(getFormatedString("%d", n), atlas);
            store.flush();
            store.setIntegerForKey("SpineResetData", n + 1);
            store.flush();
            return node.initWithData(data, false);
        }
    }
    // The table is full (or the record could not be trusted): this node keeps its own copy.
    return node.initWithData(data, true);
}

void resetSkeletonCacheRecords() {
    auto& store = SettingsStore::getInstance();
    // At most one name per table entry was ever listed; a larger counter comes from a
    // damaged settings file and is not walked to its end.
    const int last = kSkeletonNameListStart + kSkeletonCacheSize;
    int i = kSkeletonNameListStart;
    while (store.getIntegerForKey("SpineResetData") >= i) {
        if (i > last) {
            logError("skeleton cache records: \"SpineResetData\" is %d, more than the cache can have listed; "
                     "the records past %d are left alone",
                     store.getIntegerForKey("SpineResetData"), last);
            break;
        }
        std::string name = store.getStringForKey(getFormatedString("%d", i));
        store.setBoolForKey(flagKey(name), false);
        store.flush();
        ++i;
    }
    store.setIntegerForKey("SpineIndex", 1);
    store.flush();
    store.setBoolForKey("IsAppOpenFirsTime_Spine", false);
    store.flush();
    store.setIntegerForKey("SpineResetData", kSkeletonNameListStart);
    store.flush();
}

void clearSkeletonCacheForTests() {
    for (auto*& d : mydata) {
        delete d;
        d = nullptr;
    }
}
