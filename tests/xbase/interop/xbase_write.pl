#!/usr/bin/perl
# xbase_write.pl RECORDS.jsonl OUT.dbf CODEPAGE NAME:TYPE:WIDTH:DEC...: writes the records with
# Perl's XBase (DBD-XBase) as a dBASE III table with a DBT memo file. XBase stores the bytes it
# is given and leaves the code page mark at 0, so text is encoded here.
use strict;
use warnings;
use Encode qw(encode);
use JSON::PP;
use XBase;

my ($records, $out, $codepage, @fields) = @ARGV;
my (@names, @types, @lengths, @decimals);
for (@fields) {
  my ($n, $t, $w, $d) = split /:/;
  push @names, $n; push @types, $t; push @lengths, $w // 0; push @decimals, $d // 0;
}
my $table = XBase->create(name => $out, field_names => \@names, field_types => \@types,
                          field_lengths => \@lengths, field_decimals => \@decimals)
  or die XBase->errstr;
open my $in, '<:raw', $records or die "$records: $!";
my $n = 0;
while (my $line = <$in>) {
  next unless $line =~ /\S/;
  my $r = JSON::PP->new->utf8->decode($line);
  my @values;
  for my $i (0 .. $#names) {
    my ($t, $v) = ($types[$i], $r->{lc $names[$i]});
    if (!defined $v) { push @values, undef; next; }
    if ($t eq 'C' or $t eq 'M') { $v = encode("cp$codepage", $v, Encode::FB_CROAK); }
    elsif ($t eq 'D') { $v =~ s/-//g; }
    elsif ($t eq 'L') { $v = $v ? 1 : 0; }
    push @values, $v;
  }
  $table->set_record($n++, @values) or die $table->errstr;
}
$table->close;
