#include "framework/url_allowlist.h"

#include <gtest/gtest.h>

namespace lanxi::framework {
namespace {

struct UrlCase {
  const char* url;
  bool allowed;
  const char* why;
};

TEST(UrlAllowlist, OnlyHttpsBelowTheBaseUrl) {
  const char* base = "https://backup.example.org/lanxip-backup";
  const UrlCase cases[] = {
      {"https://backup.example.org/lanxip-backup", true, "the base itself"},
      {"https://backup.example.org/lanxip-backup/upload/v1.1.0/pc", true, "a path below"},
      {"https://backup.example.org/lanxip-backup/latest/v1.1.0/app?token=abc", true, "with a query"},
      {"HTTPS://Backup.Example.ORG:443/lanxip-backup/x", true, "case and default port"},
      {"http://backup.example.org/lanxip-backup/x", false, "plain http"},
      {"https://backup.example.org/lanxip-backupx", false, "a sibling sharing the prefix"},
      {"https://backup.example.org/other", false, "outside the base path"},
      {"https://backup.example.org/lanxip-backup/../admin", false, "dot segments"},
      {"https://backup.example.org/lanxip-backup/%2E%2E/admin", false, "encoded dot segments"},
      {"https://backup.example.org:8443/lanxip-backup/x", false, "another port"},
      {"https://evil.example/lanxip-backup/x", false, "another host"},
      {"https://backup.example.org.evil.example/lanxip-backup", false, "a host with the base as prefix"},
      {"https://backup.example.org@evil.example/lanxip-backup", false, "user information"},
      {"https://evil.example\\@backup.example.org/lanxip-backup", false, "a backslash"},
      {"https://backup.example.org/lanxip-backup/a b", false, "white space"},
      {"file:///etc/passwd", false, "another scheme"},
      {"", false, "empty"},
  };
  for (const auto& [url, allowed, why] : cases) EXPECT_EQ(url_allowed(base, url), allowed) << why << ": " << url;
}

TEST(UrlAllowlist, NoBaseAdmitsNothing) {
  EXPECT_FALSE(url_allowed("", "https://backup.example.org/"));
  EXPECT_FALSE(url_allowed("http://backup.example.org/", "http://backup.example.org/"));
}

TEST(UrlAllowlist, BaseWithTrailingSlash) {
  EXPECT_TRUE(url_allowed("https://b.example/up/", "https://b.example/up/latest"));
  EXPECT_TRUE(url_allowed("https://b.example", "https://b.example/anything"));
}

}  // namespace
}  // namespace lanxi::framework
