// A texture atlas read from the text format of docs/skeleton-format.md: pages (one picture
// each) and the named regions cut out of them.
//
// Ownership: whoever reads an atlas owns it; skeleton data read with it points into its
// regions, so the atlas must outlive that data (SkeletonData can own it, see adoptAtlas).
// Page pictures are not loaded here: a page keeps its resolved file path and the texture
// is looked up when the page is first drawn.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AtlasPage {
    std::string name; // file name as written in the atlas
    std::string path; // the name resolved next to the atlas file
    int width = 0;    // "size", 0 when the page does not say
    int height = 0;
    std::string format, filter, repeat;
};

struct AtlasRegion {
    std::string name;
    int page = 0; // index into Atlas::getPages()
    // Footprint in the page picture, pixels from the top-left corner.
    int x = 0, y = 0;
    int width = 0, height = 0;
    // Stored turned 90 degrees clockwise: the picture itself is height x width.
    bool rotate = false;
    int origWidth = 0, origHeight = 0;
    int offsetX = 0, offsetY = 0;
    int index = -1;

    // The picture's own size (before it was turned for packing).
    int pictureWidth() const { return rotate ? height : width; }
    int pictureHeight() const { return rotate ? width : height; }
};

class Atlas {
public:
    // Reads a file through FileUtils (search paths); null with a reason in `error` when the
    // file is missing or malformed. Nothing is logged here: the caller reports.
    static std::unique_ptr<Atlas> createFromFile(const std::string& file, std::string* error = nullptr);
    // Parses atlas text; page paths are made relative to `folder` (empty, or ending in '/').
    static std::unique_ptr<Atlas> createFromText(const std::string& text, const std::string& folder,
                                                 std::string* error = nullptr);

    const std::vector<AtlasPage>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }
    // The first region of that name (exact, case-sensitive); null when there is none.
    const AtlasRegion* findRegion(const std::string& name) const;
    const std::string& getFile() const { return _file; }

private:
    std::vector<AtlasPage> _pages;
    std::vector<AtlasRegion> _regions;
    std::string _file;
};

} // namespace engine
