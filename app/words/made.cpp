#include "app/words/made.h"

#include "app/files/shown_name.h"
#include "app/words/sentence.h"

namespace app::words {

std::string WrittenLine(const jobs::WrittenPointFile& file) {
    return ShownName(file.path) + ": " + (file.points ? Counted(*file.points, "point") : "written");
}

}  // namespace app::words
