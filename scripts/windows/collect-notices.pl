#!/usr/bin/perl
# Collects the licence texts and notices of the Windows libraries that
# toolchain.sh built, while their sources and build folders are still there,
# into one folder of the cache that the Windows packages copy:
#   Qt/LGPL-3.0-only.txt, Qt/GPL-3.0-only.txt   Qt's own licence (the LGPL
#                                               builds on the GPL's terms)
#   Qt/THIRD-PARTY.txt                          the code of others that the
#                                               built Qt DLLs contain, each with
#                                               its copyright and licence text
#   libjpeg-turbo/LICENSE.md, README.ijg        libjpeg-turbo's licences
#   versions.txt                                name=version of each source
#
# Qt describes each piece of bundled code in a qt_attribution.json beside it.
# A piece counts as contained when the Qt build compiled a file of it, or
# included one of its headers: ninja's record of every compile's inputs tells.
#
# Usage: collect-notices.pl QT_SOURCE QT_BUILD JPEG_SOURCE OUT_DIR QT_VERSION JPEG_VERSION
use strict;
use warnings;
use Cwd qw(abs_path);
use File::Basename qw(dirname);
use File::Copy qw(copy);
use File::Find qw(find);
use File::Path qw(make_path);
use JSON::PP;

@ARGV == 6 or die "usage: $0 QT_SOURCE QT_BUILD JPEG_SOURCE OUT_DIR QT_VERSION JPEG_VERSION\n";
my ($qt_src, $qt_build, $jpeg_src, $out, $qt_version, $jpeg_version) = @ARGV;
$qt_src = abs_path($qt_src) // die "$qt_src: $!\n";

# A path without "." and "name/.." steps or doubled slashes, as ninja and the
# attribution files may write them.
sub clean_path {
    my ($path) = @_;
    my @parts;
    for my $part (split m{/+}, $path) {
        next if $part eq '.';
        if ($part eq '..' && @parts && $parts[-1] ne '..' && $parts[-1] ne '') { pop @parts; next; }
        push @parts, $part;
    }
    return join('/', @parts);
}

# Every file under the Qt sources that went into the build: compiled sources
# (build.ninja) and the headers they included (ninja -t deps).
my %used;
sub note_path {
    my ($path) = @_;
    $path = clean_path($path);
    $used{$1} = 1 if $path =~ m{^\Q$qt_src\E/(.+)$};
}
open(my $deps, '-|', 'ninja', '-C', $qt_build, '-t', 'deps') or die "ninja -t deps: $!\n";
while (<$deps>) {
    note_path($1) if /^\s+(\S.*?)\s*$/;
}
close($deps) or die "ninja -t deps failed\n";
open(my $ninja, '<', "$qt_build/build.ninja") or die "$qt_build/build.ninja: $!\n";
while (<$ninja>) {
    next unless /^build /;
    note_path($_) for split /(?<!\$) /;
}
close($ninja);
die "no Qt source file found in the build records of $qt_build\n" unless %used;

# Qt's attribution files: objects or arrays of them, with newlines written
# straight into their strings (hence "loose").
my @json_files;
find(sub { push @json_files, $File::Find::name if $_ eq 'qt_attribution.json' }, "$qt_src/src");
my $json = JSON::PP->new->loose->relaxed;

sub used_under {
    my ($rel) = @_;
    return 1 if $used{$rel};
    my $prefix = "$rel/";
    for (keys %used) { return 1 if index($_, $prefix) == 0 }
    return 0;
}

sub read_text {
    my ($path) = @_;
    open(my $in, '<:raw', $path) or die "$path: $!\n";
    local $/;
    my $text = <$in>;
    $text =~ s/\r\n/\n/g;
    $text =~ s/\s+$//;
    return "$text\n";
}

my @entries;
for my $file (sort @json_files) {
    my $dir = dirname($file);
    my $rel_dir = substr($dir, length($qt_src) + 1);
    my $data = $json->decode(read_text($file));
    for my $entry (ref $data eq 'ARRAY' ? @$data : ($data)) {
        my @parts;
        if (defined $entry->{Files}) {
            @parts = map { clean_path("$rel_dir/$_") } split ' ', $entry->{Files};
        } elsif (defined $entry->{Path}) {
            @parts = (clean_path("$rel_dir/$entry->{Path}"));
        } else {
            @parts = ($rel_dir);
        }
        next unless grep { used_under($_) } @parts;
        my @licence_texts;
        for my $name (split /\s*,\s*/, $entry->{LicenseFile} // '') {
            my $path = clean_path("$dir/$name");
            die "$file names $name, which is missing\n" unless -f $path;
            push @licence_texts, read_text($path);
        }
        push @entries, { %$entry, licence_texts => \@licence_texts };
    }
}
die "no bundled code found in the Qt build: the build records were not read right\n" unless @entries;

make_path("$out/Qt", "$out/libjpeg-turbo");
open(my $third, '>:raw', "$out/Qt/THIRD-PARTY.txt") or die "$out/Qt/THIRD-PARTY.txt: $!\n";
print $third "Code of others contained in the Qt $qt_version DLLs of this package\n";
print $third "(from the qt_attribution.json files of Qt's sources; each piece was\n";
print $third "compiled into the build)\n";
for my $entry (sort { lc $a->{Name} cmp lc $b->{Name} } @entries) {
    print $third "\n", '=' x 78, "\n";
    print $third "$entry->{Name}", (defined $entry->{Version} ? " $entry->{Version}" : ''), "\n";
    print $third "Used: $entry->{QtUsage}\n" if defined $entry->{QtUsage};
    print $third "Licence: $entry->{License}", (defined $entry->{LicenseId} ? " ($entry->{LicenseId})" : ''), "\n";
    print $third "$entry->{Copyright}\n" if defined $entry->{Copyright};
    print $third "\n$_" for @{ $entry->{licence_texts} };
}
close($third) or die "$out/Qt/THIRD-PARTY.txt: $!\n";

for my $name ('LGPL-3.0-only.txt', 'GPL-3.0-only.txt') {
    copy("$qt_src/LICENSES/$name", "$out/Qt/$name") or die "$qt_src/LICENSES/$name: $!\n";
}
for my $name ('LICENSE.md', 'README.ijg') {
    copy("$jpeg_src/$name", "$out/libjpeg-turbo/$name") or die "$jpeg_src/$name: $!\n";
}
open(my $versions, '>', "$out/versions.txt") or die "$out/versions.txt: $!\n";
print $versions "qt=$qt_version\nlibjpeg-turbo=$jpeg_version\n";
close($versions) or die "$out/versions.txt: $!\n";
printf "collect-notices.pl: %d pieces of bundled code in Qt\n", scalar @entries;
