// Writes the seed corpora of vborbit's fuzzers into a directory: files of
// measures, epochs, STAR queries, and catalogues behind a query (see
// vborbit_table_fuzz.cpp for the layout of its inputs), some of whose
// headers lie; orbit files, sites, names lists, lists of stars and the
// texts of --elements.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"

namespace {

namespace fs = std::filesystem;

void writeSeeds(const fs::path& dir, const std::vector<std::string>& seeds) {
  fs::create_directories(dir);
  for (std::size_t k = 0; k < seeds.size(); ++k)
    std::ofstream(dir / ("seed-" + std::to_string(k)), std::ios::binary) << seeds[k];
}

std::string withQuery(const std::string& query, const std::string& table) {
  return std::string(1, static_cast<char>(query.size())) + query + table;
}

// An orbit file in the form of a fit's JSON, with a correlation of the
// period and the time of periastron.
std::string orbitFile(const std::string& correlation) {
  return "{\"format\":\"vborbit-fit/2\",\"measures_file\":\"m.csv\",\"count\":14,\"elements\":{\"period_y\":49.68,"
         "\"periastron_epoch\":1994.53,\"eccentricity\":0.59,\"semiaxis_arcsec\":7.5,\"inclination_deg\":135.8,"
         "\"node_deg\":46.3,\"periastron_longitude_deg\":149.3},\"element_errors\":{\"period_y\":1,"
         "\"periastron_epoch\":0.05,\"eccentricity\":0.01,\"semiaxis_arcsec\":0.05,\"inclination_deg\":1.5,"
         "\"node_deg\":1,\"periastron_longitude_deg\":2.5},\"order\":[\"period_y\",\"periastron_epoch\","
         "\"eccentricity\",\"semiaxis_arcsec\",\"inclination_deg\",\"node_deg\",\"periastron_longitude_deg\"],"
         "\"covariance\":[[1," +
         correlation + ",0,0,0,0,0],[" + correlation +
         ",0.0025,0,0,0,0,0],[0,0,0.0001,0,0,0,0],[0,0,0,0.0025,0,0,0],[0,0,0,0,2.25,0,0],[0,0,0,0,0,1,0],"
         "[0,0,0,0,0,0,6.25]],\"residuals\":[{\"line\":2,\"o_c_theta_deg\":0.1}]}";
}

// The same in the form a fit wrote before its JSON said its format.
std::string firstFormOrbitFile(const std::string& correlation) {
  return "{\"measures\":\"m.csv\",\"count\":14,\"elements\":{\"period\":{\"value\":49.68,\"error\":1},"
         "\"periastron_time\":{\"value\":1994.53,\"error\":0.05},\"eccentricity\":{\"value\":0.59,\"error\":0.01},"
         "\"semiaxis\":{\"value\":7.5,\"error\":0.05},\"inclination\":{\"value\":135.8,\"error\":1.5},"
         "\"node\":{\"value\":46.3,\"error\":1},\"periastron_longitude\":{\"value\":149.3,\"error\":2.5}},"
         "\"order\":[\"period\",\"periastron_time\",\"eccentricity\",\"semiaxis\",\"inclination\",\"node\","
         "\"periastron_longitude\"],\"covariance\":[[1," +
         correlation + ",0,0,0,0,0],[" + correlation +
         ",0.0025,0,0,0,0,0],[0,0,0.0001,0,0,0,0],[0,0,0,0.0025,0,0,0],[0,0,0,0,2.25,0,0],[0,0,0,0,0,1,0],"
         "[0,0,0,0,0,0,6.25]],\"residuals\":[{\"line\":2,\"o_c_theta\":0.1}]}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  writeSeeds(dir / "measures",
             {"epoch,theta,rho\n2020.5,10,1.5\n2021,350.2,1.4\n",
              "# my measures\nEpoch;Theta;Rho\n2020-03-20,10,1\n",
              "\xEF\xBB\xBFobserver,epoch,theta,rho,note\nme,2020.5,0,0,\"a, b\"\nme,2021,360,-1,x\n",
              "epoch,theta,rho\n2026-03-20T22:30,1e17,1\n\n2020,x,1\n",
              "epoch,theta,rho,sigma_theta,sigma_rho,weight,use\n2020.5,10,1.5,0.5,0.01,2,1\n2021,190,1.4,,,,0\n"
              "2022,10,1,-1,0,x,2\n",
              "date;pa;sep;pa_err;sep_err;rv;component\n2020,5;10,5;1,5;0,5;0,01;;\n2021;;;;;-3,2;B\n",
              "Object:  FIN 379\nRA: 2.4412\nP 6.69\nC a comment\n  2008.6061  339.10  0.0514 0.0015I1  y\n"
              "   56908.8848  -3.938 0.05 Va  0.227 COR\n  46632.364 -4.26 0.31 565 22.42 2.48 Va+b\n",
              "# table\nepoch,object,sep,sep_err,pa,pa_err,raoff,raoff_err,decoff,decoff_err,radec_corr,rv,rv_err\n"
              "55645.95,1,2479,16,327.94,0.39,,,,,,,\n55646.95,1,,,,,3,1,4,1,0.5,,\n55647.95,0,,,,,,,,,,1.5,0.1\n",
              "162756.00+243400.0  ADS 11111                 STF2272AB\n 2001.4560    123.4  0.567   3.6 S\n"
              ":2002.5000   V125.0  0.570\n",
              "WDS Coordinate Discovery        Epoch    PA     SEP    N  Aperture, Method and Observer\n"
              "16278+2434     STF2272AB       2010.123  123.4  4.567   3  8 S  Smith\n"
              "16278+2434     STF2272AC       2010.123  123.4  4.567   3  8 Hh\n"});
  writeSeeds(dir / "epoch", {"2026.5", "2026-03-20", "2026-03-20T22:30:15.5Z", "2026-03-20 22:30", "now",
                             "-100000", "1e5", "20260320", "2016-12-31T23:59:60", "2015-12-31T23:59:60.5",
                             "49.91,14.78,500", "-35,149.1", "90,-180,9000", "95,14"});
  writeSeeds(dir / "query", {"ADS 5423", "06451-1643AB", "STF 2272", "stf2272AB", "HD 48915", "HIP 32349",
                             "gam Vir", "Gamma Virginis", "\xCE\xB3 Vir", "alpha Cen AB", "\xCE\xA3 2272",
                             "O\xCE\xA3 77", "70 Oph", "Porrima", "Struve 2272", "Sigma 1670", "OSigma 215",
                             "O.\xCE\xA3. 215", "\xCE\x9F\xCE\xA3 215", "WDS 18055+0230", "J18055+0230",
                             "WDS J18055+0230AB", "HR 6752", "GJ 702", "ADS11046AB", "HIP 88601 AB"});
  writeSeeds(dir / "orbit-file", {orbitFile("0.0025"), orbitFile("-1e6"), orbitFile("1e400"), firstFormOrbitFile("0.0025"),
                                  "{\"elements\":{},\"order\":[],\"covariance\":[[1]]}", "[1,2,{\"a\":\"\\u001b\"}]"});
  writeSeeds(dir / "site", {"49.91,14.78,500", "-35,149.1", "90,-180,9000", "95,14", "49.91, 14.78", "1e400,0",
                            "-0,-0,-500", "49.91,14.78,500,1", "nan,inf"});
  writeSeeds(dir / "names", {"hip,hd,name\n88,224834,tau Phe\n32349,48915 48916,alf CMa\n32349,,Sirius\n",
                             "\xEF\xBB\xBFHIP,HD,NAME,other\n1,11 12,\"alf, Tst\",x\n,555,Only By HD,\n",
                             "hip,hd,name\n1,,;;;\n", "hip,hd,name\n7,,Al\xe9\n", "hip,name\n1,x\n"});
  writeSeeds(dir / "stars", {"# tonight\nSirius\n\n70 Oph\nNOSUCH 1\n", "\xEF\xBB\xBF" "ADS 5423\r\n\tSTF 2272 \r\n",
                             "\x1b[31mred\n  #\n___\n", "alpha Cen AB\n\xCE\xB3 Vir\n"});
  writeSeeds(dir / "elements", {"50.09,1994.543,0.5923,7.5,136.53,44.57,147.27", "-50,2000,0,1e6,30,40,50",
                                "1e-6,1e6,0.99,1,0,0,0", "50,2000,0.5,1,30,40", "50,2000,1.5,1,30,40,50",
                                " 1, +2,3e-1,4.,.5,6e0,7"});
  using testsupport::DbfOptions;
  const auto& fields = testsupport::kCatalogueFields;
  const std::vector<testsupport::DbfRecord> stars = {
      {" 5423", "AGC 1AB", "101287", "-16716", "50.13", "1994.57", "0.5923", "7.50", "136.34", "44.57", "149.16"},
      {"11046", "STF2272AB", "271364", "2500", "88.38", "1895.94", "0.499", "4.554", "121.16", "302.12", "14.0"},
      {"", "alpha Cen AB", "219902", "-60834", "79.91", "1875.66", "0.5179", "17.57", "79.20", "204.85", "231.65"},
  };
  const std::string plain = testsupport::dbfTable(fields, stars);
  DbfOptions foxPro;
  foxPro.version = 0x30;
  foxPro.headerLength = static_cast<int>(32 + 32 * fields.size() + 1 + 263);
  DbfOptions counted;
  counted.recordCount = 5;
  DbfOptions longer;
  longer.headerLength = static_cast<int>(32 + 32 * fields.size() + 2);
  writeSeeds(dir / "table", {withQuery("STF 2272", plain), withQuery("ADS 5423", plain),
                             withQuery("alpha Cen", testsupport::dbfTable(fields, stars, foxPro)),
                             withQuery("06451-1643", testsupport::dbfTable(fields, stars, counted)),
                             withQuery("STF 2272", testsupport::dbfTable(fields, stars, longer))});
  return 0;
}
