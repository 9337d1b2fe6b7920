#!/usr/bin/perl
# Lists each test that ctest's JUnit file marks as not run, with the reason its GTEST_SKIP gave,
# so that a run that could not check something says so at its end.
#
#   perl scripts/list-skips.pl build/ctest-results.xml
use strict;
use warnings;

my $file = shift @ARGV or die "usage: list-skips.pl JUNIT.xml\n";
open(my $in, '<', $file) or exit 0;
local $/;
my $xml = <$in>;
close $in;

my @skipped;
while ($xml =~ m{<testcase name="([^"]*)"[^>]*status="notrun">(.*?)</testcase>}gs) {
    my ($name, $body) = ($1, $2);
    my $reason = $body =~ m{: Skipped\n(.*?)\n\[  SKIPPED \]}s ? $1 : "no reason given";
    $reason =~ s/\s+/ /g;
    $name =~ s/\s+# GetParam\(\) = .*//;
    for ($name, $reason) {
        s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'/g; s/&amp;/&/g;
    }
    push @skipped, "  $name: $reason";
}
if (@skipped) {
    printf "%d test(s) could not run here and were skipped:\n", scalar @skipped;
    print "$_\n" for @skipped;
}
