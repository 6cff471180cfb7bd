/*
 * Groups the version texts as C string pointers, reached through one shared constant.
 */
#pragma once
// The program's version fields.

struct VersionInfo {
  const char* company_name;
  const char* file_description;
  const char* file_version;  ///< "1, 0, 0, 1"
  const char* internal_name;
  const char* legal_notice;
  const char* file_name;
  const char* product_name;
  const char* product_version;  ///< "1, 0, 0, 1"
  const char* version;          ///< "1.0.0.1"
};

// Without extern, a namespace-scope const would be local to each source file.
extern const VersionInfo kVersionInfo;
