#pragma once
// The program's texts, by string id.

#include <cstdint>
#include <string>

enum StringId : int {
  IDS_NO_COLLECTION_INI = 200,
  IDS_NO_FILELIST = 201,
  IDS_NO_BASEDIR = 202,
  IDS_VIEWER_NOT_INSTALLED = 203,
  IDS_NOT_IN_ARCHIVE = 204,
  IDS_NO_FILES = 205,
  IDS_NO_DISK_SPACE = 206,
  IDS_CANNOT_COPY = 207,
  IDS_CANNOT_CREATE_DIR = 209,
  IDS_INITIALIZING = 210,
  IDS_LAUNCHING = 211,
};

/// The text of a string id; empty for an id the table does not hold.
std::string LoadString(int stringId);
