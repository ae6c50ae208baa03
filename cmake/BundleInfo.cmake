# The program's information keys, compiled in. An empty value means the key is absent.
set(KELDRA_BUNDLE_IDENTIFIER "ai.keldraapp.mac" CACHE STRING "CFBundleIdentifier")
set(KELDRA_BUNDLE_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "CFBundleShortVersionString")
set(KELDRA_BUNDLE_VERSION "1" CACHE STRING "CFBundleVersion")
set(KELDRA_BUNDLE_API_BASE_URL "" CACHE STRING "KELDRA_API_BASE_URL in the information list")
set(KELDRA_BASE_URL_WEB_DEV "https://web-dev.keldraapp.ai" CACHE STRING "Base URL of the development deployment")
set(KELDRA_BASE_URL_ALPHA "https://alpha.keldraapp.ai" CACHE STRING "Base URL of the alpha deployment")
set(KELDRA_BASE_URL_PRODUCTION "https://app.keldraapp.ai" CACHE STRING "Base URL of the production deployment")
set(KELDRA_WEB_DOMAIN "keldraapp.ai" CACHE STRING "Web domain whose links (and its sub-domains') the program opens")
# The command-line tool installed beside the program: the version it must report as a service (empty:
# any), its protocol and the revision it was built from.
set(KELDRA_CLI_VERSION "" CACHE STRING "KeldraCLIVersion")
set(KELDRA_CLI_PROTOCOL "service-control/1" CACHE STRING "KeldraCLIProtocol")
set(KELDRA_SOURCE_REVISION "" CACHE STRING "KeldraSourceRevision")
# A development build ("1") never takes the user's command link from the installed program.
set(KELDRA_DEVELOPMENT_BUILD "1" CACHE STRING "KeldraDevelopmentBuild")
# The update feed and its Ed25519 key (32 bytes in Base64): release builds compile both in, and the
# feed must be the one the program expects; distribution and development builds leave them empty
# and do not update themselves. A build may name the stand-in's feed as the expected one.
set(KELDRA_UPDATE_FEED_URL "" CACHE STRING "KeldraUpdateFeedURL")
set(KELDRA_UPDATE_PUBLIC_KEY "" CACHE STRING "KeldraUpdatePublicEDKey")
set(KELDRA_UPDATE_EXPECTED_FEED_URL "https://downloads.keldraapp.ai/macos/updates/appcast.xml" CACHE STRING
  "The only update feed the program accepts")
set(KELDRA_UPDATE_REQUIRE_SIGNED "true" CACHE STRING "KeldraRequireSignedFeed")
set(KELDRA_UPDATE_VERIFY_BEFORE_EXTRACTION "true" CACHE STRING "KeldraVerifyUpdateBeforeExtraction")
