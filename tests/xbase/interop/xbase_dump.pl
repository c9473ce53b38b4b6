#!/usr/bin/perl
# xbase_dump.pl TABLE CODEPAGE: the table's records as Perl's XBase (DBD-XBase) reads them, one
# JSON object a line. XBase hands out stored bytes, dates as numbers YYYYMMDD, date-times as
# Unix seconds and integers unsigned; this script turns them into the common record format.
use strict;
use warnings;
use Encode qw(decode);
use JSON::PP;
use MIME::Base64;
use POSIX qw(strftime);
use XBase;

my ($file, $codepage) = @ARGV;
my $table = XBase->new(name => $file) or die XBase->errstr;
my @names = map { lc } $table->field_names;
my @types = $table->field_types;
my $json = JSON::PP->new->canonical->utf8;

for my $n (0 .. $table->last_record) {
  my ($deleted, @values) = $table->get_record($n);
  next if $deleted;
  my %record;
  for my $i (0 .. $#names) {
    my ($type, $v) = ($types[$i], $values[$i]);
    next if $type eq '0';
    if (!defined $v) {
      $record{$names[$i]} = undef;
    } elsif ($type eq 'C' or $type eq 'M') {
      $v = decode("cp$codepage", $v);
      $v =~ s/ +$// if $type eq 'C';
      $record{$names[$i]} = $v;
    } elsif ($type eq 'G') {
      $record{$names[$i]} = { base64 => encode_base64($v, '') };
    } elsif ($type eq 'D') {
      $record{$names[$i]} = sprintf('%04d-%02d-%02d', int($v / 10000), int($v / 100) % 100, $v % 100);
    } elsif ($type eq 'T') {
      $record{$names[$i]} = strftime('%Y-%m-%dT%H:%M:%S', gmtime(int($v + 0.5)));
    } elsif ($type eq 'L') {
      $record{$names[$i]} = $v ? JSON::PP::true : JSON::PP::false;
    } elsif ($type eq 'I') {
      $record{$names[$i]} = $v >= 2**31 ? $v - 2**32 : $v + 0;
    } else {
      $record{$names[$i]} = $v + 0;
    }
  }
  print $json->encode(\%record), "\n";
}
