#include "doc/acting_person.h"

#include <algorithm>

namespace chat::doc {

bool ActingPerson::is(std::string_view person) const
{
    if (person.empty())
        return false;
    return person == id || std::find(former_ids.begin(), former_ids.end(), person) != former_ids.end();
}

} // namespace chat::doc
