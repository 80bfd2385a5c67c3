/*
 * Harbour's side of bench/office_peers.sh: the office work of build/bench/dbf_bench's
 * BM_OfficeWork in DBFCDX (FoxPro's lock scheme). On a table of 100,000 records with a name and
 * a code tag, opened exclusive or shared with nobody else writing: 20,000 seeks by code reading a
 * field, 5,000 locked changes of a seeked record, 5,000 appends with a memo, and the close.
 *    office exclusive|shared FOLDER [rounds, default 3]
 * prints the mean wall milliseconds of the work (the table's making left out).
 */

#include "dbinfo.ch"

REQUEST DBFCDX

PROCEDURE Main( cMode, cFolder, cRounds )

   LOCAL cTable := cFolder + "/OFFICE.DBF", nRounds := Int( Val( hb_defaultValue( cRounds, "3" ) ) )
   LOCAL i, nRound, nStart, nTotal := 0, nSum := 0

   rddSetDefault( "DBFCDX" )
   rddInfo( RDDI_LOCKSCHEME, DB_DBFLOCK_VFP, "DBFCDX" )
   FOR nRound := 1 TO nRounds
      FErase( cFolder + "/OFFICE.CDX" )
      dbCreate( cTable, { { "CODIGO", "C", 12, 0 }, { "NOMBRE", "C", 50, 0 }, ;
                          { "SALDO", "N", 12, 2 }, { "NOTAS", "M", 10, 0 } } )
      USE ( cTable ) EXCLUSIVE
      FOR i := 0 TO 99999
         APPEND BLANK
         REPLACE CODIGO WITH "430" + hb_ntos( i * 7919 % 100000 ), NOMBRE WITH "Cliente " + hb_ntos( i )
      NEXT
      INDEX ON NOMBRE TAG NOMBRE
      INDEX ON CODIGO TAG CODIGO
      CLOSE
      IF cMode == "shared"
         USE ( cTable ) SHARED
      ELSE
         USE ( cTable ) EXCLUSIVE
      ENDIF
      SET ORDER TO TAG CODIGO
      nStart := hb_MilliSeconds()
      FOR i := 1 TO 20000
         dbSeek( "430" + hb_ntos( hb_RandomInt( 0, 99999 ) ) )
         nSum += FIELD->SALDO
      NEXT
      FOR i := 1 TO 5000
         dbSeek( "430" + hb_ntos( hb_RandomInt( 0, 99999 ) ) )
         IF RLock()
            REPLACE SALDO WITH SALDO + 1
            dbUnlock()
         ENDIF
      NEXT
      FOR i := 1 TO 5000
         APPEND BLANK
         REPLACE CODIGO WITH "431" + hb_ntos( hb_RandomInt( 0, 99999 ) ), ;
                 NOMBRE WITH "Nuevo " + hb_ntos( i ), NOTAS WITH "Observaciones del nuevo"
      NEXT
      CLOSE
      nTotal += hb_MilliSeconds() - nStart
   NEXT
   OutStd( hb_ntos( Int( nTotal / nRounds ) ) + hb_eol() )

   RETURN
