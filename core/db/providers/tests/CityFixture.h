#pragma once

// The generated city of 1,000 buildings in three levels (its last quadrant
// in a nested tileset), written once for the program into the service's
// "gis/files/city", and what the tests read from the shown tiles.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/db/providers/tests/ProviderEngineFixture.h"
#include "tools/sample_data/TiledCity.h"

namespace ProviderTest {

enum class Level { root, quadrant, leaf };

// The city's tiles by their width: the whole city, a quadrant, a block of 5 x 5.
inline Level LevelOf(const CZKIMBoundingBox& box)
{
    const double width = box.HighPt().GetX() - box.LowPt().GetX();
    return width > 3000 ? Level::root : width > 1000 ? Level::quadrant : Level::leaf;
}

inline std::string BytesOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool CoversXY(const CZKIMBoundingBox& box, const CZKIMPosition& p)
{
    return CoversXY(box, p.GetX(), p.GetY());
}

class CityFixture : public ProviderEngineFixture
{
protected:
    void SetUp() override
    {
        ProviderEngineFixture::SetUp();
        city.earthCentred = false;
        std::string error;
        // A test that breaks a file mends it.
        if (!std::filesystem::exists(ServedFolder("city") / "tileset.json"))
            ASSERT_TRUE(city.Write(ServedFolder("city"), error)) << error;
    }

    // Every leaf block lies under some shown tile from the first full view on.
    SCoverWatch LeafWatch() const
    {
        SCoverWatch watch;
        for (const CZKIMBoundingBox& leaf : leaves)
            watch.points.emplace_back(leaf.MiddlePt().GetX(), leaf.MiddlePt().GetY());
        return watch;
    }

    static int CountOf(const std::vector<SShown>& shown, Level level)
    {
        return int(std::count_if(shown.begin(), shown.end(), [level](const SShown& s) { return LevelOf(s.box) == level; }));
    }

    static bool ShowsLeafAt(const std::vector<SShown>& shown, const CZKIMPosition& p)
    {
        return std::any_of(shown.begin(), shown.end(),
                           [&p](const SShown& s) { return LevelOf(s.box) == Level::leaf && CoversXY(s.box, p); });
    }

    fake::STiledCity city;
    std::vector<CZKIMBoundingBox> leaves = city.LeafBoxes();
};

}  // namespace ProviderTest
