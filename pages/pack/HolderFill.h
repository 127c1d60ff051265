#pragma once
// What fills a pack page's holder: the fill code its design stores.
enum HolderFill : int {
    kFillAbsent = -1,
    kFillPlate = 0,
    kFillBitmap = 1,
    kFillTemplate = 2,
    kFillFolderImage = 3,
    kFillFamilyImage = 4,
};
