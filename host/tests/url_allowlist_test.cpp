// The allow-list on the URL parse that the host's HTTP client connects with.
#include <gtest/gtest.h>

#include "framework/gtk/http_uri.h"

namespace lanxi::framework::gtk {
namespace {

struct UrlCase {
  const char* url;
  bool allowed;
  const char* why;
};

void expect_cases(const char* base, std::initializer_list<UrlCase> cases) {
  for (const auto& [url, allowed, why] : cases) {
    EXPECT_EQ(http_url_allowed(base, url), allowed) << why << ": " << url;
    // What is admitted is what libsoup connects to: the host and port of the base.
    if (const UriPtr uri = parse_http_uri(url); uri && allowed) {
      const UriPtr base_uri = parse_http_uri(base);
      EXPECT_STRCASEEQ(g_uri_get_host(uri.get()), g_uri_get_host(base_uri.get())) << url;
    }
  }
}

TEST(UrlAllowlist, OnlyHttpsBelowTheBaseUrl) {
  expect_cases("https://backup.example.org/lanxip-backup",
               {
                   {"https://backup.example.org/lanxip-backup", true, "the base itself"},
                   {"https://backup.example.org/lanxip-backup/upload/v1.1.0/pc", true, "a path below"},
                   {"https://backup.example.org/lanxip-backup/latest/v1.1.0/app?token=abc", true, "with a query"},
                   {"HTTPS://Backup.Example.ORG:443/lanxip-backup/x", true, "case and the default port"},
                   {"http://backup.example.org/lanxip-backup/x", false, "plain http"},
                   {"https://backup.example.org/lanxip-backupx", false, "a sibling sharing the prefix"},
                   {"https://backup.example.org/other", false, "outside the base path"},
                   {"https://backup.example.org:8443/lanxip-backup/x", false, "another port"},
                   {"https://evil.example/lanxip-backup/x", false, "another host"},
                   {"https://backup.example.org.evil.example/lanxip-backup", false, "a host with the base as prefix"},
                   {"https://backup.example.org/lanxip-backup/a b", false, "white space"},
                   {"file:///etc/passwd", false, "another scheme"},
                   {"", false, "empty"},
               });
}

TEST(UrlAllowlist, TheClassicDisagreementsBetweenParsersAreRefused) {
  expect_cases(
      "https://backup.example.org/lanxip-backup",
      {
          {"https://backup.example.org@evil.example/lanxip-backup", false, "user information naming the base"},
          {"https://user:pass@backup.example.org/lanxip-backup/x", false, "user information on the base's host"},
          {"https://evil.example\\@backup.example.org/lanxip-backup", false, "a backslash before the @"},
          {"https://backup.example.org\\lanxip-backup/x", false, "a backslash for a slash"},
          {"https://evil.example#@backup.example.org/lanxip-backup", false, "a fragment before the @"},
          {"https://evil.example?@backup.example.org/lanxip-backup", false, "a query before the @"},
          {"https://backup.example.org/lanxip-backup/../admin", false, "a dot segment"},
          {"https://backup.example.org/lanxip-backup/%2E%2E/admin", false, "an encoded dot segment"},
          {"https://backup.example.org/lanxip-backup/.%2e/admin", false, "a half-encoded dot segment"},
          {"https://backup.example.org/lanxip-backup%2F..%2Fadmin", false, "an encoded slash beside the base"},
          {"https://backup.example.org./lanxip-backup/x", false, "a trailing dot: another name"},
          {"https://backup.example.org:0443/lanxip-backup/x", true, "the default port with a leading zero"},
          {"https://backup.example.org:/lanxip-backup/x", true, "an empty port: the default"},
          {"https://backup.example.org:65979/lanxip-backup/x", false, "a port past 65535"},
          {"https://backup.example.org:443@evil.example/lanxip-backup", false, "a port-like user information"},
          {"https://[::1]/lanxip-backup/x", false, "an IPv6 literal for a named base"},
          {"https://backup.example.org%2Eevil.example/lanxip-backup", false, "an encoded dot in the host"},
          {"https://backup.example.org\t/lanxip-backup", false, "a tab in the host"},
      });
}

TEST(UrlAllowlist, AnIpv6BaseAdmitsOnlyItsOwnLiteral) {
  expect_cases("https://[::1]:8443/b", {
                                           {"https://[::1]:8443/b/latest", true, "the same literal"},
                                           {"https://[::1]/b/latest", false, "the default port"},
                                           {"https://[0:0::1]:8443/b", false, "another spelling of the address"},
                                           {"https://[::1%25lo]:8443/b", false, "a zone"},
                                           {"https://127.0.0.1:8443/b", false, "the IPv4 address"},
                                       });
}

TEST(UrlAllowlist, NoHttpsBaseAdmitsNothing) {
  EXPECT_FALSE(http_url_allowed("", "https://backup.example.org/"));
  EXPECT_FALSE(http_url_allowed("http://backup.example.org/", "http://backup.example.org/"));
  EXPECT_FALSE(http_url_allowed("not a url", "https://backup.example.org/"));
}

TEST(UrlAllowlist, BaseWithTrailingSlashOrNoPath) {
  EXPECT_TRUE(http_url_allowed("https://b.example/up/", "https://b.example/up/latest"));
  EXPECT_TRUE(http_url_allowed("https://b.example", "https://b.example/anything"));
  EXPECT_TRUE(http_url_allowed("https://b.example", "https://b.example"));
}

}  // namespace
}  // namespace lanxi::framework::gtk
