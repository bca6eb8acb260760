// The skeleton data cache: the first node made with an atlas name in a process reads and
// parses its files; every later node with that atlas name shares the same parsed data.
// Which atlas sits in which slot of mydata is recorded in the settings store, keyed by the
// atlas file name; launch clears those records, since the table is empty in every process.
#pragma once

#include <string>

namespace engine {
class SkeletonNode;
}

constexpr int kSkeletonCacheSize = 200; // index 0 is never used
constexpr int kSkeletonNameListStart = 1000;

// Makes the cache the way skeleton nodes are initialised from files.
void installSkeletonCache();
// A node from (json, atlas, scale) through the cache; an empty node when the files cannot
// be read.
engine::SkeletonNode* createCachedSkeleton(const std::string& json, const std::string& atlas, float scale);
// The initialisation itself, for a node that the engine has made.
bool initSkeletonFromCache(engine::SkeletonNode& node, const std::string& json, const std::string& atlas, float scale);
// Launch: every listed atlas name's flag back to false, the counters back to their start.
void resetSkeletonCacheRecords();
// Frees what the cache holds (tests; the game keeps it for the life of the process).
void clearSkeletonCacheForTests();
