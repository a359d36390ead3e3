/*
 * Searches a table in order; the result points into the caller's array.
 */
#include "forms/FormPlaces.h"

const ControlPlace* FindPlace(std::span<const ControlPlace> places, std::string_view name)
{
    for (const ControlPlace& place : places) {
        if (place.name == name)
            return &place;
    }
    return nullptr;
}
