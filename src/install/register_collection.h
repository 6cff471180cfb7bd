#pragma once

#include <string>

/// Adds `albumPath` to the numbered entries of section Collections of the viewer
/// profile and raises Status/CollectionCount, unless the path is listed already in
/// any letter case. Returns the count read, or -1 when it was listed already.
int RegisterCollection(const std::string& albumPath);
